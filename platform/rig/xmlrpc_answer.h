#pragma once

// Reading an XML-RPC server's answer over HTTP, as flrig gives it: pure functions over bytes
// that came from a party the clock does not control, bounded in what they keep. Only what the
// rig's readings need is read: one scalar value, or a fault.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An answer's head may take this many bytes, its body this many; anything longer is nonsense.
inline constexpr std::size_t kLongestHttpHead = 8192;
inline constexpr std::size_t kLongestHttpBody = 65536;

// What the head of an HTTP answer says.
struct HttpHead {
    bool Ok = false;             // status 200
    std::size_t BodyLength = 0;  // its Content-Length
    bool Closes = false;         // "Connection: close": the server ends the link after it
};

// The head up to, not with, the empty line that ends it. Nothing when it is no HTTP/1.x answer
// with a Content-Length of at most kLongestHttpBody.
std::optional<HttpHead> ReadHttpHead(std::string_view head);

// The one value of a methodResponse: its text, unescaped ("14074000", "USB", "1"), and whether
// the server answered with a fault instead.
struct XmlRpcValue {
    bool Fault = false;
    std::string Text;
};

// Nothing when the body is no methodResponse holding one scalar value (int, i4, boolean, double,
// string, or text without a type) or a fault.
std::optional<XmlRpcValue> ReadMethodResponse(std::string_view body);

// The request for a call of `method` without parameters, to `host` ("127.0.0.1:12345").
std::string MethodCall(std::string_view host, std::string_view method);

}  // namespace platform
