#pragma once
// HTTP GET for the few features that ask the network (the daily reward's world clock, the store's
// update check). A request ends once, on the main thread at a later frame, with one of four
// outcomes, the server's status code, the error text and the body. The local stand-in is
// LocalHttpClient; a real client installs itself with Install() before the run.
//
// Only HTTPS addresses are sent: a plain-HTTP or malformed address ends as a connection error
// without leaving the device, so no caller can be talked into an unencrypted request by data.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// How a request ended.
enum class HttpResult : int {
    Success = 0,              // a 2xx answer with its body
    ConnectionError = 1,      // no answer: the host could not be reached, or the address was refused
    ProtocolError = 2,        // the server answered with an error status (4xx, 5xx)
    DataProcessingError = 3,  // an answer came but could not be read
};
const char* HttpResultName(HttpResult result);

struct HttpResponse {
    HttpResult result = HttpResult::ConnectionError;
    long responseCode = 0;  // the HTTP status; 0 without an answer
    std::string error;      // empty on success
    std::string body;       // the answer's body (also on a protocol error)
};

// The parts of an absolute address "scheme://host[:port]/path[?query]".
struct HttpUrl {
    std::string scheme;  // lower case
    std::string host;    // with the port when given
    std::string path;    // "/" when absent
    std::string query;   // without the "?"
};
// The parts of `url`; false when it is not an absolute http(s) address with a host.
bool ParseHttpUrl(std::string_view url, HttpUrl& out);

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // The installed client; the local stand-in of the current run when none was installed.
    static HttpClient* Current();
    static void Install(HttpClient* client);
    // The installed instance, without making the run's stand-ins; null when none.
    static HttpClient* Installed();

    // Starts a GET of `url`; `done` runs once on the main thread, never inside this call.
    virtual void Get(const std::string& url, std::function<void(HttpResponse)> done) = 0;
};

}  // namespace engine
