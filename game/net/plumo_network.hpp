#pragma once
// The game's only way to its server. A request is a TYPE tag and its argument texts, sent as
// one HTTP POST whose URL carries the arguments; each reply comes back, on a later frame, as a
// custom event of the director's dispatcher named by the reply's own "TYPE", whose user data
// is the reply text.
//
// Waiting for a reply: send, then register one custom-event listener under the same TYPE; it
// copies the text (replyText) during the call. Every listener of that name is removed right
// after the dispatch, so a listener never outlives the one reply it waited for (one added
// during that dispatch under the same name goes too). A transport failure, any status but 200
// or a reply that is not a JSON object with a "TYPE" text shows the connection-error overlay
// instead, and dispatches nothing.
//
// Sessions: the log-in replies (LOGIN, SIGNUP, GUEST_LOGIN, GUEST_JOIN) carry a session token,
// kept in memory and in the settings store and sent with every later request in an
// `Authorization: Bearer` header (never in a URL or a log line). A 401 reply means the session
// is gone: it is forgotten and the game goes back to the title's log-in. A 429 (the server
// asks to slow down) shows a short notice, and the screen that waits hears the server's
// refusal (SUCCESS false) so it can go on. A 503 with a Retry-After (the server's password
// hashing is busy for a moment) is sent again after the time it names, a few times, with the
// busy indicator still up, before it counts as a failure.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/server_settings.hpp"

namespace kite {
class EventCustom;
class HttpClient;
struct HttpResponse;
}  // namespace kite

namespace quibo {

class PlumoNetwork {
  public:
    // Created on first use with the server settings of the writable folder and environment.
    static PlumoNetwork* getInstance();
    // Tests start over as a new run of the program would; replies still on their way are
    // dropped.
    static void destroyInstance();

    explicit PlumoNetwork(ServerSettings settings);
    ~PlumoNetwork();
    PlumoNetwork(const PlumoNetwork&) = delete;
    PlumoNetwork& operator=(const PlumoNetwork&) = delete;

    // Shows the busy indicator and sends the request; the reply never arrives inside this
    // call. A TYPE that is not in the catalogue, a missing argument, or a request for the
    // player's account while no player is logged in (its ID empty) is refused with one log
    // line: nothing is sent, nothing is shown and no reply will come, so the caller must not
    // wait for one. True when the request went out.
    bool sendData(const char* type, const std::vector<std::string>& arguments);

    // The reply text, or nullopt when none came that the game can read.
    using ReplyHandler = std::function<void(std::optional<std::string> reply)>;
    // For a caller that copes with a failure itself (the developer launcher's log-in): the same
    // request, but no busy indicator, no connection-error overlay and no reply event; `done`
    // runs on a later frame with the reply or nullopt. Refused as sendData refuses (then
    // `done` never runs and the result is false).
    bool sendForReply(const char* type, const std::vector<std::string>& arguments,
                      ReplyHandler done);

    // The completion of every request, on the main thread. Null response: nothing came back.
    void onHttpRequestCompleted(kite::HttpClient* client, const kite::HttpResponse* response);

    // The URLs of LOGIN (ID, password), SIGNUP (ID, password, nickname, avatar) and
    // GUEST_JOIN (guest ID, new ID, password, nickname, avatar); nullopt when an argument is
    // missing.
    std::optional<std::string> makeLoginData(const std::vector<std::string>& arguments) const;
    std::optional<std::string> makeSignUpData(const std::vector<std::string>& arguments) const;
    std::optional<std::string> makeGuestJoin(const std::vector<std::string>& arguments) const;

    // Ends the session here, in memory and in the settings store, without going to the title
    // (for a player who logs out on purpose).
    void forgetSession() { loseSession(true); }

    // Requests sent whose completion has not run yet.
    std::size_t pendingRequests() const;

    const std::string& baseUrl() const { return settings_.baseUrl; }
    // The session sent with each request; empty when there is none.
    const std::string& sessionToken() const { return session_; }
    // What the automatic log-in sends as its password; empty when none is set.
    const std::string& autoLoginPassCode() const { return settings_.autoLoginPassCode; }

    // A copy of the reply text an event carries (empty without one). The event's text belongs
    // to the client and lives only while the listener runs.
    static std::string replyText(const kite::EventCustom& event);

  private:
    std::optional<std::string> makeUrl(const char* type,
                                       const std::vector<std::string>& arguments) const;
    void send(const char* type, std::string url,
              std::function<void(const kite::HttpResponse&)> completion);
    // sendData's request; `attempt` counts the times it was sent again for a busy server.
    void sendScreened(std::string type, std::string url, int attempt);
    void retryLater(std::string type, std::string url, int attempt, float seconds);
    // The reply text and its TYPE when the response is a 200 with a typed JSON object; logs
    // why not otherwise.
    std::optional<std::pair<std::string, std::string>> readableReply(
        const kite::HttpResponse& response) const;
    void dispatchReply(const std::string& type, std::string& reply);
    // Keeps the session a log-in reply carries. False when the response is a refusal the
    // client handles itself (401, 429), after handling it.
    bool screen(const kite::HttpResponse& response, bool quiet);
    void keepSession(const kite::HttpResponse& response);
    // Hands a 429's own reply (SUCCESS false, of the request's TYPE) to the waiting screen.
    void deliverRefusal(const kite::HttpResponse& response);
    void loseSession(bool quiet);
    void showConnectionError();
    // An engine error text without the server's address in it.
    std::string withoutAddress(std::string text) const;

    ServerSettings settings_;
    std::string session_;
    std::unique_ptr<kite::HttpClient> client_;
    std::size_t retriesWaiting_ = 0;
};

}  // namespace quibo
