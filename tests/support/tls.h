#pragma once
// A self-signed certificate for 127.0.0.1, made by the openssl program into a folder,
// for a test's https server; curl trusts it through CURL_CA_BUNDLE in that test only.

#include <filesystem>
#include <optional>

#include "platform/process.h"
#include "support/http_server.h"

namespace ov::test {

inline std::optional<TlsFiles> make_self_signed(const std::filesystem::path& dir) {
    const TlsFiles files{(dir / "cert.pem").string(), (dir / "key.pem").string()};
    auto child =
        platform::Child::start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                           "-nodes", "-keyout", files.key, "-out", files.cert, "-days", "2", "-subj",
                                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!child) return std::nullopt;
    auto status = child->wait();
    if (!status || !status->success) return std::nullopt;
    return files;
}

}  // namespace ov::test
