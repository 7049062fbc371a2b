// The user's proxy through WinHTTP: WinHttpGetIEProxyConfigForCurrentUser for the
// settings, WinHttpGetProxyForUrl when they ask for automatic configuration.
#include "platform/win32/proxy.h"

#include <cwctype>
#include <vector>

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

#include <winhttp.h>

namespace ov::platform::win32 {
namespace {

// A string WinHTTP allocated, freed with GlobalFree.
struct GlobalString {
    LPWSTR text = nullptr;
    GlobalString() = default;
    GlobalString(const GlobalString&) = delete;
    GlobalString& operator=(const GlobalString&) = delete;
    ~GlobalString() {
        if (text) GlobalFree(text);
    }
    std::wstring_view view() const { return text ? std::wstring_view(text) : std::wstring_view(); }
};

// A WinHTTP session, closed with the object.
struct Session {
    HINTERNET handle = nullptr;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    explicit Session(HINTERNET h) : handle(h) {}
    ~Session() {
        if (handle) WinHttpCloseHandle(handle);
    }
};

bool is_separator(wchar_t c) { return c == L';' || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::vector<std::wstring_view> entries(std::wstring_view list) {
    std::vector<std::wstring_view> out;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && is_separator(list[i])) ++i;
        std::size_t end = i;
        while (end < list.size() && !is_separator(list[end])) ++end;
        if (end > i) out.push_back(list.substr(i, end - i));
        i = end;
    }
    return out;
}

bool same_text(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// A pattern with "*" standing for any run of characters, without regard to case.
bool matches(std::wstring_view pattern, std::wstring_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern.front() == L'*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (matches(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    return !text.empty() && std::towlower(pattern.front()) == std::towlower(text.front()) &&
           matches(pattern.substr(1), text.substr(1));
}

struct Address {
    std::wstring scheme;
    std::wstring host;
};

std::optional<Address> address_of(std::wstring_view url) {
    const std::size_t colon = url.find(L"://");
    if (colon == std::wstring_view::npos) return std::nullopt;
    Address address{std::wstring(url.substr(0, colon)), {}};
    std::wstring_view rest = url.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of(L"/?#"));
    if (const std::size_t at = rest.rfind(L'@'); at != std::wstring_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == L'[') {
        address.host = std::wstring(rest.substr(1, rest.find(L']') - 1));
    } else {
        address.host = std::wstring(rest.substr(0, rest.find(L':')));
    }
    return address;
}

// What automatic configuration answers for the address: a proxy, or none for a direct
// connection; absent when no configuration can be had.
std::optional<std::optional<std::wstring>> automatic_proxy(const std::wstring& url, const GlobalString& script) {
    Session session(
        WinHttpOpen(L"Suite OV", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session.handle) return std::nullopt;
    // The search for a configuration must not hold the window for long.
    WinHttpSetTimeouts(session.handle, 3000, 3000, 3000, 3000);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (script.text) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script.text;
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetProxyForUrl(session.handle, url.c_str(), &options, &info)) return std::nullopt;
    GlobalString proxy, bypass;
    proxy.text = info.lpszProxy;
    bypass.text = info.lpszProxyBypass;
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) return std::optional<std::wstring>{};
    return first_proxy(proxy.view());
}

}  // namespace

std::optional<std::wstring> proxy_for_scheme(std::wstring_view list, std::wstring_view scheme) {
    std::optional<std::wstring> any;
    for (const std::wstring_view entry : entries(list)) {
        const std::size_t equals = entry.find(L'=');
        if (equals == std::wstring_view::npos) {
            if (!any) any = std::wstring(entry);
            continue;
        }
        if (same_text(entry.substr(0, equals), scheme) && equals + 1 < entry.size())
            return std::wstring(entry.substr(equals + 1));
    }
    return any;
}

bool bypasses(std::wstring_view bypass_list, std::wstring_view host) {
    for (const std::wstring_view entry : entries(bypass_list)) {
        if (same_text(entry, L"<local>")) {
            if (host.find(L'.') == std::wstring_view::npos) return true;
            continue;
        }
        if (matches(entry, host)) return true;
    }
    return false;
}

std::optional<std::wstring> first_proxy(std::wstring_view list) {
    const auto all = entries(list);
    if (all.empty()) return std::nullopt;
    return std::wstring(all.front());
}

std::optional<std::string> user_proxy_for(const std::string& url) {
    const auto wide_url = to_wide(url);
    if (!wide_url) return std::nullopt;
    const auto address = address_of(*wide_url);
    if (!address) return std::nullopt;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
    GlobalString script, proxy, bypass;
    script.text = config.lpszAutoConfigUrl;
    proxy.text = config.lpszProxy;
    bypass.text = config.lpszProxyBypass;
    std::optional<std::wstring> chosen;
    // As the system does: automatic configuration first; the fixed proxy when it has
    // no answer.
    std::optional<std::optional<std::wstring>> automatic;
    if (config.fAutoDetect || script.text) automatic = automatic_proxy(*wide_url, script);
    if (automatic) chosen = *automatic;
    else if (proxy.text && !bypasses(bypass.view(), address->host))
        chosen = proxy_for_scheme(proxy.view(), address->scheme);
    if (!chosen) return std::nullopt;
    return to_utf8(*chosen);
}

}  // namespace ov::platform::win32

namespace ov::platform {

std::vector<std::string> curl_system_arguments(const std::string& url) {
    // Windows' curl checks certificate revocation through Schannel; the revocation
    // server is often out of reach behind a proxy, which would fail every download.
    std::vector<std::string> args{"--ssl-revoke-best-effort"};
    // curl reads these itself, and a proxy named there is the user's choice for curl.
    for (const char* name : {"http_proxy", "https_proxy", "ALL_PROXY"})
        if (const auto value = env(name); value && !value->empty()) return args;
    if (auto proxy = win32::user_proxy_for(url)) {
        args.push_back("--proxy");
        args.push_back(std::move(*proxy));
    }
    return args;
}

}  // namespace ov::platform
