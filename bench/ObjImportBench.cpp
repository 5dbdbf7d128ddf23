// The OBJ import at scale: a tessellated surface of about 1,000,000 triangles with texture
// coordinates and normals, imported in full (parse, materials, meshes, definitions, scene graph)
// next to a bare parse of the same file by tinyobjloader alone. The import should stay within 1.1x
// of the bare parse's time and 1.3x of its peak memory. Each benchmark reports the process's peak
// memory so far: run them one at a time (--benchmark_filter) to compare peaks.

#include "asset/AssetImporter.h"
#include "document/ImporterDescriptor.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;

// 708 x 708 quads of two triangles each: 1,002,528 triangles.
constexpr int kCells = 708;

// The surface file, written once into a folder of its own and removed when the program ends.
class SurfaceFile {
public:
    SurfaceFile() {
        m_folder = fs::temp_directory_path() / ("obj-import-bench-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        m_path = m_folder / "surface.obj";
        write();
    }
    ~SurfaceFile() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    SurfaceFile(const SurfaceFile&) = delete;
    SurfaceFile& operator=(const SurfaceFile&) = delete;

    [[nodiscard]] const fs::path& path() const { return m_path; }
    [[nodiscard]] const fs::path& folder() const { return m_folder; }

private:
    void write() const {
        std::ofstream(m_folder / "surface.mtl") << "newmtl ground\nKd 0.4 0.5 0.3\n";
        std::FILE* out = std::fopen(m_path.string().c_str(), "w");
        std::fputs("mtllib surface.mtl\no ground\n", out);
        const int side = kCells + 1;
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                const double x = i * 0.1;
                const double z = j * 0.1;
                const double y = std::sin(x) * std::cos(z);
                // The surface's normal: (-dy/dx, 1, -dy/dz), normalised.
                const double nx = -std::cos(x) * std::cos(z);
                const double nz = std::sin(x) * std::sin(z);
                const double length = std::sqrt(nx * nx + 1.0 + nz * nz);
                std::fprintf(out, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn %.6f %.6f %.6f\n", x, y, z,
                             static_cast<double>(i) / kCells, static_cast<double>(j) / kCells, nx / length,
                             1.0 / length, nz / length);
            }
        }
        std::fputs("usemtl ground\n", out);
        for (int j = 0; j < kCells; ++j) {
            for (int i = 0; i < kCells; ++i) {
                const int a = j * side + i + 1;
                const int b = a + 1;
                const int c = a + side;
                const int d = c + 1;
                std::fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c,
                             c, c, b, b, b, b, b, b, c, c, c, d, d, d);
            }
        }
        std::fclose(out);
    }

    fs::path m_folder;
    fs::path m_path;
};

const SurfaceFile& surface() {
    static const SurfaceFile file;
    return file;
}

double peakMemoryMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BareParse(benchmark::State& state) {
    const SurfaceFile& file = surface();
    std::size_t triangles = 0;
    for (auto _ : state) {
        tinyobj::attrib_t attributes;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warning;
        std::string error;
        const bool parsed =
            tinyobj::LoadObj(&attributes, &shapes, &materials, &warning, &error, file.path().string().c_str(),
                             file.folder().string().c_str(), true, true);
        if (!parsed) {
            state.SkipWithError("the surface did not parse");
            return;
        }
        triangles = shapes.front().mesh.num_face_vertices.size();
        benchmark::DoNotOptimize(attributes.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["peak_MB"] = peakMemoryMegabytes();
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullImport(benchmark::State& state) {
    const SurfaceFile& file = surface();
    std::size_t assets = 0;
    for (auto _ : state) {
        ImporterDescriptor descriptor(file.path(), foundation::Uid::generate(), {});
        descriptor.type = ImporterType::WavefrontObj;
        const std::shared_ptr<AssetImporter> importer = createImporter(nullptr, descriptor);
        if (!importer->runAllSteps()) {
            state.SkipWithError("the import failed");
            return;
        }
        assets = importer->assets().size();
    }
    state.counters["assets"] = static_cast<double>(assets);
    state.counters["peak_MB"] = peakMemoryMegabytes();
}
BENCHMARK(BM_FullImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quorin::dawn
