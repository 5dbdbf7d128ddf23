# The peer path tracer's side of RedPeerBench: builds the same scenes in Blender's Cycles (CPU, 4
# threads, no denoising, no adaptive sampling, no clamping, linear "Standard" output) and renders
# them, and compares pictures. Run with `blender -b -P bench/cycles_peer.py -- <mode> ...`:
#   room <samples> <bounces>            closed room, prints the mean radiance (times the exposure)
#   sunlit <seconds> <out.f32>          sunlit room for a time budget, saves the linear picture
#   interior <seconds> <out.f32>        the room glazed, with a glossy floor, likewise
#   compare <exposure> <ref> <pic>...   relative RMSE of each picture against the reference (.f32
#                                       from here, or 8-bit .ppm from RedPeerBench), the .f32 ones
#                                       first brought to RedPeerBench's 8 bits at the exposure
# Environment: PEER_SEED (Cycles' seed: another one for an independent reference), PEER_COAT
# (layered: the kit's varnish model for the table and the floor, else the Principled BSDF).
import array
import math
import os
import sys

import bpy
from mathutils import Vector

PI = math.pi


def args():
    return sys.argv[sys.argv.index("--") + 1:]


def reset(width, height, bounces):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    c = scene.cycles
    c.device = "CPU"
    c.use_denoising = False
    c.use_adaptive_sampling = False
    c.seed = int(os.environ.get("PEER_SEED", "0"))  # another seed for independent references
    c.sample_clamp_direct = 0.0
    c.sample_clamp_indirect = 0.0
    c.blur_glossy = 0.0
    c.max_bounces = bounces + 8
    c.diffuse_bounces = bounces
    c.glossy_bounces = 6
    c.transmission_bounces = 16
    c.transparent_max_bounces = 16
    c.caustics_reflective = True
    c.caustics_refractive = True
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 4
    scene.render.resolution_x = width
    scene.render.resolution_y = height
    scene.render.resolution_percentage = 100
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.look = "None"
    scene.view_settings.exposure = 0.0
    scene.view_settings.gamma = 1.0
    scene.render.image_settings.file_format = "OPEN_EXR"
    scene.render.image_settings.color_depth = "32"
    world = bpy.data.worlds.new("world")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.0
    scene.world = world
    return scene


def mesh(name, quads, material):
    verts = []
    faces = []
    for quad in quads:
        first = len(verts)
        verts.extend(quad)
        faces.append((first, first + 1, first + 2, first + 3))
    data = bpy.data.meshes.new(name)
    data.from_pydata(verts, [], faces)
    data.materials.append(material)
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def box_quads(x0, y0, z0, x1, y1, z1):
    p = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1),
         (x0, y1, z1)]
    faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (2, 3, 7, 6), (1, 2, 6, 5), (3, 0, 4, 7)]
    return [[p[i] for i in f] for f in faces]


def sphere(name, centre, radius, material):
    bpy.ops.mesh.primitive_uv_sphere_add(segments=48, ring_count=24, radius=radius, location=centre)
    obj = bpy.context.active_object
    obj.name = name
    obj.data.materials.append(material)
    return obj


def shader(name, kind, **inputs):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nodes = m.node_tree.nodes
    nodes.clear()
    out = nodes.new("ShaderNodeOutputMaterial")
    node = nodes.new(kind)
    for key, value in inputs.items():
        node.inputs[key].default_value = value
    m.node_tree.links.new(node.outputs[0], out.inputs["Surface"])
    return m


def coat(name, rgb, roughness):
    """A varnish over a diffuse colour. PEER_COAT=layered gives the kit's model, diffuse x (1 -
    Fresnel) + glossy x Fresnel (index 1.5); else the Principled BSDF (whose diffuse keeps what its
    specular layer reflects: about 5% brighter under a light)."""
    if os.environ.get("PEER_COAT") != "layered":
        return shader(name, "ShaderNodeBsdfPrincipled", **{"Base Color": (*rgb, 1), "Roughness": roughness,
                                                            "Specular": 0.5})
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nodes = m.node_tree.nodes
    nodes.clear()
    output = nodes.new("ShaderNodeOutputMaterial")
    base = nodes.new("ShaderNodeBsdfDiffuse")
    base.inputs["Color"].default_value = (*rgb, 1.0)
    glossy = nodes.new("ShaderNodeBsdfGlossy")
    glossy.inputs["Roughness"].default_value = roughness
    fresnel = nodes.new("ShaderNodeFresnel")
    fresnel.inputs["IOR"].default_value = 1.5
    mix = nodes.new("ShaderNodeMixShader")
    links = m.node_tree.links
    links.new(fresnel.outputs[0], mix.inputs["Fac"])
    links.new(base.outputs[0], mix.inputs[1])
    links.new(glossy.outputs[0], mix.inputs[2])
    links.new(mix.outputs[0], output.inputs["Surface"])
    return m


def diffuse(name, rgb):
    return shader(name, "ShaderNodeBsdfDiffuse", Color=(*rgb, 1.0))


def camera(eye, target, width, height):
    data = bpy.data.cameras.new("camera")
    data.sensor_fit = "HORIZONTAL"
    data.angle = math.radians(60.0)
    obj = bpy.data.objects.new("camera", data)
    obj.location = eye
    obj.rotation_euler = (Vector(target) - Vector(eye)).to_track_quat("-Z", "Y").to_euler()
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.scene.camera = obj


def render_pixels(path="/tmp/cycles_peer.exr"):
    """The linear picture as RGB floats, top row first, with its width and height."""
    scene = bpy.context.scene
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    image = bpy.data.images.load(path)
    rgba = image.pixels[:]
    w, h = image.size
    bpy.data.images.remove(image)
    rgb = array.array("f")
    for y in range(h - 1, -1, -1):  # Blender keeps the bottom row first
        row = rgba[y * w * 4:(y + 1) * w * 4]
        for x in range(w):
            rgb.extend(row[x * 4:x * 4 + 3])
    return rgb, w, h


def room(samples, bounces):
    scene = reset(160, 120, bounces)
    scene.cycles.samples = samples
    p = [(0, 0, 0), (4, 0, 0), (4, 3, 0), (0, 3, 0), (0, 0, 2.5), (4, 0, 2.5), (4, 3, 2.5), (0, 3, 2.5)]
    walls = [[p[0], p[1], p[5], p[4]], [p[1], p[2], p[6], p[5]], [p[2], p[3], p[7], p[6]], [p[3], p[0], p[4], p[7]]]
    mesh("walls", walls, diffuse("walls", (0.5, 0.5, 0.5)))
    mesh("floor and ceiling", [[p[0], p[3], p[2], p[1]], [p[4], p[5], p[6], p[7]]], diffuse("fc", (0.8, 0.8, 0.8)))
    mesh("panel", [[(0.9, 1.2, 2.45), (1.5, 1.2, 2.45), (1.5, 1.8, 2.45), (0.9, 1.8, 2.45)]],
         shader("panel", "ShaderNodeEmission", Color=(1, 1, 1, 1), Strength=5.0))
    # RedPeerBench's point light of colour 1 with inverse-square fall-off has a radiant intensity
    # of pi W/sr; Cycles' point light of power P has P / (4 pi).
    light = bpy.data.lights.new("point", "POINT")
    light.energy = 4.0 * PI * PI
    light.shadow_soft_size = 0.0
    obj = bpy.data.objects.new("point", light)
    obj.location = (3.0, 1.5, 1.5)
    scene.collection.objects.link(obj)
    camera((0.3, 0.3, 1.2), (3.5, 2.5, 1.0), 160, 120)
    pixels, w, h = render_pixels()
    print("cycles room mean %.6f (clipped to 1: %.6f)" % (sum(pixels) / len(pixels),
                                                         sum(min(v, 1.0) for v in pixels) / len(pixels)))


def sunlit(seconds, out, interior=False):
    scene = reset(320, 240, 2)
    scene.cycles.samples = 1000000
    scene.cycles.time_limit = seconds
    shell = []
    floor = (0.0, -0.2, -0.2, 5.0, 4.2, 0.0)
    for b in [(-0.2, -0.2, -0.2, 0.0, 4.2, 2.9), (5.0, -0.2, -0.2, 5.2, 4.2, 2.9), (0.0, -0.2, -0.2, 5.0, 0.0, 2.9),
              ] + ([] if interior else [floor]) + [(0.0, -0.2, 2.7, 5.0, 4.2, 2.9), (0.0, 4.0, 0.0, 1.5, 4.2, 2.7),
              (3.5, 4.0, 0.0, 5.0, 4.2, 2.7), (1.5, 4.0, 0.0, 3.5, 4.2, 0.8), (1.5, 4.0, 2.2, 3.5, 4.2, 2.7)]:
        shell += box_quads(*b)
    mesh("shell", shell, diffuse("shell", (0.7, 0.7, 0.7)))
    table = box_quads(1.8, 1.6, 0.72, 3.4, 2.6, 0.76)
    for x, y in [(1.85, 1.65), (3.30, 1.65), (1.85, 2.50), (3.30, 2.50)]:
        table += box_quads(x, y, 0.0, x + 0.05, y + 0.05, 0.72)
    mesh("table", table, coat("table", (0.45, 0.3, 0.2), 0.3))
    sphere("glass", (2.7, 2.3, 0.91), 0.15, shader("glass", "ShaderNodeBsdfGlass", IOR=1.5, Roughness=0.0))
    sphere("metal", (2.2, 2.1, 0.96), 0.2, shader("metal", "ShaderNodeBsdfGlossy", Color=(0.9, 0.9, 0.9, 1),
                                                   Roughness=0.2))
    sphere("white", (3.0, 2.0, 0.91), 0.15, diffuse("white", (0.8, 0.8, 0.8)))
    if interior:
        mesh("floor", box_quads(*floor), coat("floor", (0.5, 0.35, 0.22), 0.3))
        # The kit's shadow rays pass a clear pane whole, and its sky and sun reach a diffuse surface
        # through the pane by those shadow rays alone. A glass pane here would add them a second
        # time (through the glass's paths) besides shadow rays let through: the pane is let
        # through by every ray.
        pane = shader("pane", "ShaderNodeBsdfTransparent", Color=(1, 1, 1, 1))
        mesh("pane", box_quads(1.5, 4.09, 0.8, 3.5, 4.1, 2.2), pane)
    towards = Vector((0.25, 1.0, 0.7) if interior else (-0.3, 1.0, 0.55)).normalized()
    world = scene.world
    nodes = world.node_tree.nodes
    sky = nodes.new("ShaderNodeTexSky")
    sky.sky_type = "PREETHAM"
    sky.turbidity = 1.8
    sky.sun_direction = towards
    background = nodes["Background"]
    # Measured through a clear pane: the kit's physical sky is 16.4 times Cycles' Preetham sky.
    background.inputs["Strength"].default_value = 0.49
    world.node_tree.links.new(sky.outputs["Color"], background.inputs["Color"])
    # Camera rays meeting nothing show the kit's clear colour (black), not the sky.
    path = nodes.new("ShaderNodeLightPath")
    black = nodes.new("ShaderNodeBackground")
    black.inputs["Strength"].default_value = 0.0
    mix = nodes.new("ShaderNodeMixShader")
    world.node_tree.links.new(path.outputs["Is Camera Ray"], mix.inputs["Fac"])
    world.node_tree.links.new(background.outputs[0], mix.inputs[1])
    world.node_tree.links.new(black.outputs[0], mix.inputs[2])
    world.node_tree.links.new(mix.outputs[0], nodes["World Output"].inputs["Surface"])
    sun = bpy.data.lights.new("sun", "SUN")
    sun.energy = PI  # the kit shows a white surface facing a sun of 1 at 1, Cycles at 1 / pi
    sun.angle = 2 * 0.00465
    obj = bpy.data.objects.new("sun", sun)
    obj.rotation_euler = towards.to_track_quat("Z", "Y").to_euler()
    scene.collection.objects.link(obj)
    if interior:
        camera((2.6, 3.8, 1.7), (2.2, 0.5, 0.4), 320, 240)
    else:
        camera((0.5, 0.4, 1.5), (2.6, 3.6, 0.9), 320, 240)
    pixels, w, h = render_pixels()
    with open(out, "wb") as f:
        f.write(b"%d %d\n" % (w, h))
        pixels.tofile(f)


def load(path, exposure):
    """A picture as a list of 8-bit values (floats), as RedPeerBench writes them."""
    with open(path, "rb") as f:
        header = f.readline()
        body = f.read()
    if path.endswith(".f32"):
        linear = array.array("f")
        linear.frombytes(body)
        return [float(round(min(max(v * exposure, 0.0), 1.0) * 255.0)) for v in linear]
    return [float(v) for v in body]


def compare(exposure, reference, pictures):
    ref = load(reference, exposure)
    mean = sum(ref) / len(ref)
    for path in pictures:
        pic = load(path, exposure)
        squares = sum((a - b) ** 2 for a, b in zip(pic, ref)) / len(ref)
        print("relative RMSE %s %.5f (reference mean %.2f)" % (path, math.sqrt(squares) / max(mean, 1e-9), mean))


mode = args()[0]
if mode == "room":
    room(int(args()[1]), int(args()[2]))
elif mode == "sunlit":
    sunlit(float(args()[1]), args()[2])
elif mode == "interior":
    sunlit(float(args()[1]), args()[2], interior=True)
elif mode == "compare":
    compare(float(args()[1]), args()[2], args()[3:])
