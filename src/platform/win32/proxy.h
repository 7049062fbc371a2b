#pragma once
// The user's proxy for curl, from the Internet settings that WinHTTP reads.

#include <optional>
#include <string>
#include <string_view>

namespace ov::platform::win32 {

// The proxy for an address of `scheme` ("http", "https") in a proxy list as the
// Internet settings hold it: "host:port" for every scheme, or entries such as
// "http=host:port;https=host2:port" (spaces also separate). Absent when no entry applies.
std::optional<std::wstring> proxy_for_scheme(std::wstring_view list, std::wstring_view scheme);

// Whether `host` is on the bypass list ("<local>" for names without a dot, "*.example.com",
// "10.*"), compared without regard to case.
bool bypasses(std::wstring_view bypass_list, std::wstring_view host);

// The first proxy of an automatic configuration's answer ("host:port;host2:port").
std::optional<std::wstring> first_proxy(std::wstring_view list);

// The proxy the user's settings give for `url` (a fixed proxy, or what automatic
// configuration answers for that address); absent for a direct connection.
std::optional<std::string> user_proxy_for(const std::string& url);

}  // namespace ov::platform::win32
