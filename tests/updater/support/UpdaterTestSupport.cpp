#include "UpdaterTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QTest>

#include <fstream>
#include <iterator>

namespace vintra::test {

ScopedQtTrust::ScopedQtTrust(const std::filesystem::path& caBundle)
    : m_saved(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusted = m_saved;
    trusted.addCaCertificates(QSslCertificate::fromPath(qpath(caBundle)));
    QSslConfiguration::setDefaultConfiguration(trusted);
}

ScopedQtTrust::~ScopedQtTrust() {
    QSslConfiguration::setDefaultConfiguration(m_saved);
}

bool runUntil(const std::function<bool()>& done, int boundMs) {
    return QTest::qWaitFor(done, boundMs);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

UpdateServerTest::UpdateServerTest() {
    // Traffic goes to 127.0.0.1 only, whatever proxy the environment names.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("solvanenox"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.1.65535"));
}

UpdateServerTest::~UpdateServerTest() = default;

} // namespace vintra::test
