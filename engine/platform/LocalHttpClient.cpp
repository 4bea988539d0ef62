/*
 * Answers HTTP requests from settings and the device clock, without a network. Get works out the
 * whole reply at once through Answer, then posts it to the main-thread queue for delivery after
 * the delay. Answer checks the address first, then the failure mode, the canned replies and the
 * clock path, and falls back to a 404. The time helpers build the clock's JSON text.
 */
#include "engine/platform/LocalHttpClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

HttpClient* g_http = nullptr;

// The longest zone offset on Earth is 14 hours; the stand-in keeps its clock answer within it.
constexpr int kMaxZoneOffsetMinutes = 14 * 60;

// "HTTP/1.1 404 Not Found": the error text a client reports for an error status.
std::string StatusText(int status) {
    const char* reason = "Error";
    switch (status) {
        case 400: reason = "Bad Request"; break;
        case 401: reason = "Unauthorized"; break;
        case 403: reason = "Forbidden"; break;
        case 404: reason = "Not Found"; break;
        case 429: reason = "Too Many Requests"; break;
        case 500: reason = "Internal Server Error"; break;
        case 502: reason = "Bad Gateway"; break;
        case 503: reason = "Service Unavailable"; break;
        default: break;
    }
    return "HTTP/1.1 " + std::to_string(status) + " " + reason;
}

// The civil date and time of `secs` seconds since 1970 (proleptic Gregorian, no time zone).
struct Civil {
    long long year;
    unsigned month, day;
    int hour, minute, second;
};
// Years are counted from 1 March, which puts the leap day at the end of a year. Traced for secs =
// 0: z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10 give day 1, month 1 and year 369 +
// 1600 + 1 = 1970.
Civil ToCivil(long long secs) {
    long long days = secs / 86400;
    long long rem = secs % 86400;
    // Division rounds toward zero, so times before 1970 borrow a day: -1 gives days 0 and rem -1,
    // mended to day -1 and 86399, the last second of 1969.
    if (rem < 0) rem += 86400, days -= 1;
    const long long z = days + 719468;
    // An era is 400 years, or 146097 days. The subtraction makes the division round down for
    // negative z, which keeps doe within 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives 0 to 399. The last term
    // keeps the era's final day from spilling into year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // From March on, month lengths follow a pattern of 153 days per five months, so one formula
    // finds the month: day 306 gives 1532 / 153 = 10, which is January.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the counted year that began the March before, hence the added
    // 1.
    return Civil{static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d, static_cast<int>(rem / 3600),
                 static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60)};
}

// The world clock's answer for the caller's place: the device clock at the zone offset.
std::string WorldTimeBody(std::chrono::system_clock::time_point now, int offsetMinutes) {
    using namespace std::chrono;
    const long long micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    long long utcSecs = micros / 1000000;
    long long fraction = micros % 1000000;
    // Keeps the fraction within 0 to 999999 before 1970: -1 microsecond becomes second -1 with
    // fraction 999999.
    if (fraction < 0) fraction += 1000000, utcSecs -= 1;
    // Shifting the seconds before converting carries the offset across midnight and across month
    // and year ends.
    const Civil local = ToCivil(utcSecs + offsetMinutes * 60LL);
    const Civil utc = ToCivil(utcSecs);
    const int absOffset = std::abs(offsetMinutes);
    char offset[16];
    // The sign is written apart from the digits, so -90 minutes reads "-01:30".
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    char body[512];
    std::snprintf(body, sizeof body,
                  "{\"abbreviation\":\"%s\",\"client_ip\":\"127.0.0.1\","
                  "\"datetime\":\"%04lld-%02u-%02uT%02d:%02d:%02d.%06lld%s\","
                  "\"utc_datetime\":\"%04lld-%02u-%02uT%02d:%02d:%02d.%06lld+00:00\","
                  "\"utc_offset\":\"%s\",\"unixtime\":%lld,\"timezone\":\"Local/Stand-in\"}",
                  offset, local.year, local.month, local.day, local.hour, local.minute, local.second, fraction, offset,
                  utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second, fraction, offset, utcSecs);
    return body;
}

}  // namespace

const char* HttpResultName(HttpResult result) {
    switch (result) {
        case HttpResult::Success: return "Success";
        case HttpResult::ConnectionError: return "ConnectionError";
        case HttpResult::ProtocolError: return "ProtocolError";
        case HttpResult::DataProcessingError: return "DataProcessingError";
    }
    return "ConnectionError";
}

bool ParseHttpUrl(std::string_view url, HttpUrl& out) {
    const size_t sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return false;
    std::string scheme(url.substr(0, sep));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https") return false;
    std::string_view rest = url.substr(sep + 3);
    const size_t hostEnd = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, hostEnd);
    if (host.empty()) return false;
    // Only the characters of a host name, an IPv4 address or a port: no user part ("a@b"), no
    // spaces or controls that could split the request.
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
    std::string_view tail = hostEnd == std::string_view::npos ? std::string_view{} : rest.substr(hostEnd);
    // The fragment is cut before the search for '?', so a question mark inside it does not start a
    // query.
    if (const size_t hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
    for (char c : tail)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    const size_t q = tail.find('?');
    std::string_view path = tail.substr(0, q);
    out.scheme = std::move(scheme);
    out.host = std::string(host);
    out.path = path.empty() ? "/" : std::string(path);
    out.query = q == std::string_view::npos ? std::string{} : std::string(tail.substr(q + 1));
    return true;
}

HttpClient* HttpClient::Current() {
    if (!g_http) EnsurePlatformServices();
    return g_http;
}
void HttpClient::Install(HttpClient* client) { g_http = client; }
HttpClient* HttpClient::Installed() { return g_http; }

LocalHttpClient::LocalHttpClient(std::unique_ptr<HttpSettings> settings, MainThreadQueue& queue)
    : settings_(std::move(settings)), queue_(queue) {
    if (std::abs(settings_->zoneOffsetMinutes) > kMaxZoneOffsetMinutes) {
        Log::Warning("HTTP stand-in: zoneOffsetMinutes " + std::to_string(settings_->zoneOffsetMinutes) +
                     " is beyond 14 hours; 0 is used");
        settings_->zoneOffsetMinutes = 0;
    }
}

LocalHttpClient::~LocalHttpClient() = default;

HttpResponse LocalHttpClient::Answer(const std::string& url) const {
    HttpResponse r;
    HttpUrl parts;
    if (!ParseHttpUrl(url, parts)) {
        r.result = HttpResult::ConnectionError;
        r.error = "Malformed URL";
        return r;
    }
    if (parts.scheme != "https") {
        r.result = HttpResult::ConnectionError;
        r.error = "Insecure connection not allowed";
        return r;
    }
    // The address errors above come before the failure mode, so a malformed or plain http address
    // reports its own error whatever the settings say.
    switch (settings_->failure) {
        case HttpFailure::None: break;
        case HttpFailure::Connection:
            r.result = HttpResult::ConnectionError;
            r.error = "Cannot connect to destination host";
            return r;
        case HttpFailure::Protocol:
            r.result = HttpResult::ProtocolError;
            r.responseCode = 500;
            r.error = StatusText(500);
            return r;
        case HttpFailure::DataProcessing:
            // The code is 200 although the request failed, so callers have to judge by result and
            // not by responseCode alone.
            r.result = HttpResult::DataProcessingError;
            r.responseCode = 200;
            r.error = "Data Processing Error, see Download Handler error";
            return r;
    }
    const HttpCannedReply* canned = nullptr;
    // The first match wins, and a reply with an empty query matches whatever query was sent. A
    // reply for one particular query must therefore stand before a general one for the same path.
    for (const HttpCannedReply& reply : settings_->cannedReplies)
        if (reply.path == parts.path && (reply.query.empty() || reply.query == parts.query)) {
            canned = &reply;
            break;
        }
    if (canned) {
        r.responseCode = canned->status;
        r.body = canned->body;
    } else if (parts.path == "/api/ip") {
        r.responseCode = 200;
        r.body = WorldTimeBody(clock ? clock() : std::chrono::system_clock::now(), settings_->zoneOffsetMinutes);
    } else {
        r.responseCode = 404;
        r.body = "{\"error\":\"unknown location\"}";
    }
    // Only 200 to 299 succeed; a canned 301 becomes a ProtocolError with the text "HTTP/1.1 301
    // Error". The body is kept either way.
    if (r.responseCode >= 200 && r.responseCode < 300) {
        r.result = HttpResult::Success;
    } else {
        r.result = HttpResult::ProtocolError;
        r.error = StatusText(static_cast<int>(r.responseCode));
    }
    return r;
}

void LocalHttpClient::Get(const std::string& url, std::function<void(HttpResponse)> done) {
    ++requests_;
    HttpUrl parts;
    // The log names the host and path only: a query may carry identifiers.
    Log::Info("HTTP stand-in: GET " +
              (ParseHttpUrl(url, parts) ? parts.scheme + "://" + parts.host + parts.path : std::string("(malformed address)")));
    // Worked out now and not on delivery, so the clock is read, and the settings apply, as they
    // are when the request is made.
    HttpResponse response = Answer(url);
    std::weak_ptr<bool> alive = alive_;
    queue_.Post(
        [alive, response = std::move(response), done = std::move(done)]() mutable {
            // Nothing is delivered once the client is gone or if the caller passed an empty
            // function.
            if (alive.expired() || !done) return;
            done(std::move(response));
        },
        Time::RealtimeAsDouble() + std::max(0.0, settings_->delay));
}

}  // namespace engine
