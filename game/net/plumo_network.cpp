/*
 * Sends the game's requests to its server and brings the answers back by one of two ways. sendData
 * shows the activity sign, waits out a busy server and delivers the reply as a custom event named
 * by the reply's own type; sendForReply hands the text, or nothing on failure, to its caller's
 * handler. Both build the address with makeUrl, go out through send and pass each final answer
 * through screen, which handles an ended session and a request to slow down. The session token is
 * shared state: it is loaded at construction, attached by send, replaced after a successful log-in
 * and cleared on a 401.
 */
#include "net/plumo_network.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "app/globals.hpp"
#include "app/internet_error_layer.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/core/event.hpp"
#include "kite/net/http_client.hpp"
#include "net/reply_json.hpp"
#include "net/request_catalogue.hpp"
#include "net/server_notices.hpp"
#include "title/title_scene.hpp"

namespace quibo {

namespace {

// The holder is apart from getInstance so that destroyInstance can empty it and a later call can
// build a new object.
std::unique_ptr<PlumoNetwork>& instance() {
    static std::unique_ptr<PlumoNetwork> network;
    return network;
}

// The wait a busy server asks for (a 503 with a Retry-After of whole seconds, 1 to 30).
std::optional<float> busyRetryDelay(const kite::HttpResponse& response) {
    // Other statuses give no wait, even if they carry the header.
    if (response.responseCode != 503) {
        return std::nullopt;
    }
    for (const auto& [name, value] : response.headers) {
        // The length is checked first because std::equal takes its length from the name alone and
        // would read past the 11-character literal on a longer one.
        if (name.size() != 11 ||
            !std::equal(name.begin(), name.end(), "retry-after", [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            continue;
        }
        int seconds = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), seconds);
        // The whole value must be a number in range: "5" gives 5 seconds, while "2.5", "0", "31"
        // or a date is passed over.
        if (error == std::errc{} && end == value.data() + value.size() && seconds >= 1 &&
            seconds <= 30) {
            return static_cast<float>(seconds);
        }
    }
    // A 503 without a usable wait is not sent again; it goes on as an ordinary failure.
    return std::nullopt;
}

// A fixed note for the requests worth following in the log; never their values.
const char* noteFor(std::string_view type) {
    if (type == "SIGNUP") {
        return "회원가입";
    }
    if (type == "LOGIN") {
        return "로그인";
    }
    if (type == "STAGE_CLEAR") {
        return "스테이지 클리어";
    }
    if (type == "NICKNAME_CHECK") {
        return "nickname 체크";
    }
    // Null means the request gets no note in the log.
    return nullptr;
}

// The host of an http(s) address: what engine error texts name ("Failed to connect to ...").
std::string hostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view rest = url.substr(scheme + 3);
    // The path is cut off first, so an @ or a colon inside it cannot be mistaken for part of the
    // host. From name@host:8080/path this leaves name@host:8080, then host:8080, then host.
    rest = rest.substr(0, rest.find('/'));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        rest.remove_prefix(at + 1);
    }
    // A bracketed IPv6 host contains colons itself, so it is taken up to its bracket and not cut
    // at a colon. With no closing bracket, npos + 1 wraps to 0 and the result is empty, which
    // replaceAll ignores.
    if (rest.starts_with('[')) {
        return std::string(rest.substr(0, rest.find(']') + 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

void replaceAll(std::string& text, const std::string& what, std::string_view with) {
    // An empty search text matches at every position, so the loop would not end.
    if (what.empty()) {
        return;
    }
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        // The search resumes after the inserted text, so a replacement that contains the searched
        // text is not replaced again.
        at += with.size();
    }
}

}  // namespace

PlumoNetwork* PlumoNetwork::getInstance() {
    if (!instance()) {
        instance() = std::make_unique<PlumoNetwork>(loadServerSettings());
    }
    return instance().get();
}

// The next getInstance call starts afresh, reading the server settings and the saved token again.
void PlumoNetwork::destroyInstance() {
    instance().reset();
}

// The saved token is taken up here, so a session can outlast a restart of the game.
PlumoNetwork::PlumoNetwork(ServerSettings settings)
    : settings_(std::move(settings)),
      session_(Globals::getInstance()->loadSessionToken()),
      client_(std::make_unique<kite::HttpClient>()) {}

// A waiting retry holds a bare pointer to this object and must not fire after it is gone.
PlumoNetwork::~PlumoNetwork() {
    if (kite::Director* director = kite::Director::getInstance(); director != nullptr) {
        director->getScheduler().unscheduleAllForTarget(this);
    }
}

// False means nothing was sent and no event will follow. True means only that the request went
// out; its outcome arrives later.
bool PlumoNetwork::sendData(const char* type, const std::vector<std::string>& arguments) {
    auto url = makeUrl(type, arguments);
    if (!url) {
        return false;
    }
    // Shown only once the address is good, so a refused request leaves no activity sign behind. It
    // stays up through busy waits until the final answer or an error hides it.
    Globals::getInstance()->drawActivity();
    sendScreened(type, std::move(*url), 0);
    return true;
}

// attempt counts the resends already made. Attempts 0 to 4 may wait and try again, so one request
// goes out at most six times; a sixth busy answer is treated as final.
void PlumoNetwork::sendScreened(std::string type, std::string url, int attempt) {
    send(type.c_str(), url, [this, type, url, attempt](const kite::HttpResponse& response) mutable {
        constexpr int kBusyRetries = 5;
        // This comes before screen and the error path, so a short busy spell shows the player no
        // error.
        if (const auto wait = busyRetryDelay(response); wait && attempt < kBusyRetries) {
            kite::log("%s: the server is busy; sending again in %.0f s", type.c_str(),
                      static_cast<double>(*wait));
            retryLater(std::move(type), std::move(url), attempt + 1, *wait);
            return;
        }
        if (screen(response, false)) {
            onHttpRequestCompleted(client_.get(), &response);
        } else if (response.responseCode == 429) {
            // The screen waiting for this reply hears a refusal, so it never stays stuck.
            deliverRefusal(response);
        }
    });
}

void PlumoNetwork::retryLater(std::string type, std::string url, int attempt, float seconds) {
    // The wait needs the director's scheduler. Without one the request is given up as a connection
    // error, which also hides the activity sign.
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        showConnectionError();
        return;
    }
    // While it waits, the request is not with the client, so it is counted here for
    // pendingRequests.
    ++retriesWaiting_;
    const std::string key = "busyRetry" + type;
    director->getScheduler().scheduleOnce(
        [this, type = std::move(type), url = std::move(url), attempt](float) mutable {
            // Taken off before sending, since the client counts the request from then on.
            --retriesWaiting_;
            sendScreened(std::move(type), std::move(url), attempt);
        },
        this, seconds, key);
}

// On false, done is not called. After true it receives the reply text, or nothing on any failure;
// a busy server counts as a failure at once, because this way has no retries and shows no activity
// sign.
bool PlumoNetwork::sendForReply(const char* type, const std::vector<std::string>& arguments,
                                ReplyHandler done) {
    auto url = makeUrl(type, arguments);
    if (!url) {
        return false;
    }
    send(type, std::move(*url), [this, done = std::move(done)](const kite::HttpResponse& response) {
        // This caller copes with a failure itself: a refusal is one more failure to it.
        auto reply = screen(response, true) ? readableReply(response) : std::nullopt;
        if (done) {
            done(reply ? std::optional<std::string>(std::move(reply->second)) : std::nullopt);
        }
    });
    return true;
}

void PlumoNetwork::send(const char* type, std::string url,
                        std::function<void(const kite::HttpResponse&)> completion) {
    // The body is empty: whatever the server needs to know travels in the address and the headers.
    kite::HttpRequest request = kite::HttpRequest::post(std::move(url), std::string());
    // Without a length some servers wait seconds for a body that never comes.
    request.headers = {{"Content-Length", "0"}};
    // The token is read at each send, so a request repeated after a wait carries the current one.
    // Without a session the header is left out.
    if (!session_.empty()) {
        request.headers.emplace_back("Authorization", "Bearer " + session_);
    }
    // The tag names the request type. keepSession uses it to recognise a log-in, and
    // deliverRefusal to match a refusal to its request.
    request.tag = type;
    request.caFile = settings_.caFile;
    if (const char* note = noteFor(type)) {
        kite::log("%s", note);
    }
    client_->send(std::move(request), std::move(completion));
}

std::size_t PlumoNetwork::pendingRequests() const {
    return client_->pendingCount() + retriesWaiting_;
}

// Gives nothing, with the reason logged, for an unknown or null type, for arguments that do not
// fit the format, or when the request needs a player and none is logged in.
std::optional<std::string> PlumoNetwork::makeUrl(const char* type,
                                                 const std::vector<std::string>& arguments) const {
    const RequestFormat* format = type != nullptr ? findRequestFormat(type) : nullptr;
    if (format == nullptr) {
        kite::log("sendData: unknown request type %s; not sent", type != nullptr ? type : "(null)");
        return std::nullopt;
    }
    std::string error;
    auto url = buildRequestUrl(settings_.baseUrl, *format, arguments, &error);
    if (!url) {
        kite::log("sendData %s: %s; not sent", type, error.c_str());
        return std::nullopt;
    }
    // The server would answer it as malformed, and that would end the game over nothing.
    if (lacksPlayer(*format, arguments)) {
        kite::log("sendData %s: no player is logged in (the ID is empty); not sent", type);
        return std::nullopt;
    }
    return url;
}

// Builds the address without sending it, and gives nothing in the same cases as makeUrl.
std::optional<std::string> PlumoNetwork::makeLoginData(
    const std::vector<std::string>& arguments) const {
    return makeUrl("LOGIN", arguments);
}

std::optional<std::string> PlumoNetwork::makeSignUpData(
    const std::vector<std::string>& arguments) const {
    return makeUrl("SIGNUP", arguments);
}

std::optional<std::string> PlumoNetwork::makeGuestJoin(
    const std::vector<std::string>& arguments) const {
    return makeUrl("GUEST_JOIN", arguments);
}

void PlumoNetwork::onHttpRequestCompleted(kite::HttpClient* /*client*/,
                                          const kite::HttpResponse* response) {
    if (response == nullptr) {
        kite::log("response failed: no response");
        showConnectionError();
        return;
    }
    auto reply = readableReply(*response);
    // A failed status, an unreadable body and a reply without a type all end in the same
    // connection error; only the log tells them apart.
    if (!reply) {
        showConnectionError();
        return;
    }
    auto& [type, text] = *reply;
    // The listeners hear the reply first; for GET_BULB the same text then goes to the game data.
    dispatchReply(type, text);
    if (type == "GET_BULB") {
        GameData::getInstance()->parseBulbTime(text);
    }
    Globals::getInstance()->hideActivity();
}

// Gives the reply's type and its full text, or nothing at the first check that fails: status,
// JSON, then type.
std::optional<std::pair<std::string, std::string>> PlumoNetwork::readableReply(
    const kite::HttpResponse& response) const {
    const std::string& tag = response.tag;
    if (!tag.empty()) {
        kite::log("%s completed", tag.c_str());
    }
    const std::string statusString =
        "HTTP Status Code: " + std::to_string(response.responseCode) + ", tag = " + tag;
    kite::log("statusString = %s", statusString.c_str());
    kite::log("response code: %ld", response.responseCode);
    // Both are tested because a 200 can arrive and the transfer still fail.
    if (response.responseCode != 200 || !response.succeeded) {
        kite::log("response failed");
        kite::log("error buffer: %s", withoutAddress(response.errorText).c_str());
        return std::nullopt;
    }
    // The body itself is not logged: user records carry the player's ID.
    std::string reply = response.bodyText();
    kite::log("result = %zu bytes", reply.size());
    std::string error;
    const auto document = parseReply(reply, &error);
    if (!document) {
        kite::log("GetParseError %s\n", error.c_str());
        return std::nullopt;
    }
    // The type comes from the body, not from the request's tag, so the server's own word decides
    // which listeners hear the reply.
    auto type = replyType(*document);
    if (!type) {
        kite::log("response failed: the reply is not an object with a TYPE text");
        return std::nullopt;
    }
    return std::pair{std::move(*type), std::move(reply)};
}

void PlumoNetwork::dispatchReply(const std::string& type, std::string& reply) {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr) {
        return;
    }
    kite::EventDispatcher& events = director->getEventDispatcher();
    // Listeners get a bare pointer into reply, good only during this call; replyText makes the
    // copy they can keep.
    events.dispatchCustomEvent(type, reply.data());
    // Listeners serve one reply. A screen must add its listener again for its next request of this
    // type.
    events.removeCustomEventListeners(type);
}

// True means carry on, not success: a 500 passes through and is reported later. False means the
// answer was dealt with here. With quiet set, no notice or log-in screen appears, but a 401 still
// ends the session.
bool PlumoNetwork::screen(const kite::HttpResponse& response, bool quiet) {
    // 0: no answer at all, which the usual path reports.
    if (response.responseCode == 401) {
        kite::log("%s: the session has ended; back to the log-in", response.tag.c_str());
        loseSession(quiet);
        return false;
    }
    if (response.responseCode == 429) {
        kite::log("%s: the server asks to slow down", response.tag.c_str());
        if (!quiet) {
            Globals::getInstance()->hideActivity();
            showTooManyRequestsNotice();
        }
        return false;
    }
    // The new token is stored before the reply is delivered, so requests sent by its listeners
    // already carry it.
    keepSession(response);
    return true;
}

// The refusal reaches listeners only if its body is readable, its type matches the request's tag
// and it does not report success. Any other 429 body is dropped.
void PlumoNetwork::deliverRefusal(const kite::HttpResponse& response) {
    std::string text = response.bodyText();
    const auto reply = parseReply(text);
    if (const auto type = reply ? replyType(*reply) : std::nullopt;
        type && type == response.tag && !replySucceeded(*reply)) {
        dispatchReply(*type, text);
    }
}

// Only a successful reply to one of the four log-in or sign-up requests can change the token;
// anything else leaves the current one alone.
void PlumoNetwork::keepSession(const kite::HttpResponse& response) {
    const std::string_view tag = response.tag;
    if (response.responseCode != 200 ||
        (tag != "LOGIN" && tag != "SIGNUP" && tag != "GUEST_LOGIN" && tag != "GUEST_JOIN")) {
        return;
    }
    const auto reply = parseReply(response.bodyText());
    if (!reply || !replySucceeded(*reply)) {
        return;
    }
    const auto token = reply->find("SESSION_TOKEN");
    // A missing, non-text or empty token does not overwrite the session in use.
    if (token != reply->end() && token->is_string() && !token->get<std::string>().empty()) {
        session_ = token->get<std::string>();
        Globals::getInstance()->saveSessionToken(session_);
    }
}

// The token in memory and the stored copy are both replaced, even when quiet; otherwise the next
// start would load the ended session again.
void PlumoNetwork::loseSession(bool quiet) {
    session_.clear();
    Globals* globals = Globals::getInstance();
    globals->saveSessionToken("");
    if (quiet) {
        return;
    }
    globals->hideActivity();
    // Whatever screen asked, the answer is the same: log in again.
    TitleScene::returnToLogIn();
}

void PlumoNetwork::showConnectionError() {
    if (InternetErrorLayer::addToRunningScene() == nullptr) {
        kite::log("connection error with no scene to show it on");
    }
    // The music and the activity sign stop even when there was no scene to show the error on.
    Globals* globals = Globals::getInstance();
    globals->stopBG();
    globals->hideActivity();
}

std::string PlumoNetwork::withoutAddress(std::string text) const {
    // The full address goes first. If the host were replaced before it, the address would no
    // longer match and its other parts would stay in the text. The second pass catches messages
    // that name only the host.
    replaceAll(text, settings_.baseUrl, "<server>");
    replaceAll(text, hostOf(settings_.baseUrl), "<server>");
    return text;
}

// Copies the text up to its first zero byte, and gives an empty string when the event carries no
// data.
std::string PlumoNetwork::replyText(const kite::EventCustom& event) {
    const auto* text = static_cast<const char*>(event.getUserData());
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace quibo
