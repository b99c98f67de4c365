/*
 * Serves the account calls over HTTP, from registration and log-in to recovery, names and
 * leaderboards. Open builds one Impl holding the store, mailer, limiters and counters, and
 * AddRoutes registers lambdas that point to it. A JSON call passes through Run, whose handler
 * checks the body, calls the store and fills either the reply or the error; Run then counts the
 * outcome and writes the response. Log-ins end in SignIn, whose ticket Authenticate later finds by
 * its hash. Open must succeed before AddRoutes has any effect, and no route may run after Close.
 */
#include "server/accounts/AccountsService.h"

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <semaphore>

#include "server/accounts/AccountErrors.h"
#include "server/accounts/AccountForm.h"
#include "server/accounts/AccountSecrets.h"
#include "server/accounts/AccountsMetrics.h"
#include "server/accounts/RecoveryMail.h"
#include "server/accounts/ResetPage.h"
#include "server/accounts/PgAccountStore.h"
#include "server/accounts/SqliteAccountStore.h"
#include "server/common/PgConnection.h"
#include "server/common/PgRateShare.h"
#include "server/common/RateLimiter.h"
#include "server/common/SqliteStatement.h"

namespace velmora {

namespace {

using Json = nlohmann::json;

// Both the default and the ceiling for one leaderboard reply.
constexpr int kMaxLeaderboardRows = 50;
// The refusal text in Statistics spells this number out, so the two must change together.
constexpr std::size_t kMaxStatisticsPerCall = 25;
constexpr std::int64_t kMaxStart = 1000000;
constexpr std::int64_t kPruneEverySeconds = 600;

// Sixteen upper-case hex digits padded with zeros: account 255 becomes "00000000000000FF".
std::string PlayerId(std::int64_t accountId) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIX64, static_cast<std::uint64_t>(accountId));
  return buf;
}

// A JSON member of a given type, or a refusal naming it.
struct Body {
  Json json;

  bool String(const char* key, std::string& out, AccountError& error) const {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
      error = AccountError::Invalid(std::string(key) + " must be a text");
      return false;
    }
    out = it->get<std::string>();
    return true;
  }

  // Unlike String, this never refuses: a missing member or one of another type, such as "yes" in
  // quotes, quietly gives the fallback.
  bool Flag(const char* key, bool fallback) const {
    auto it = json.find(key);
    return it != json.end() && it->is_boolean() ? it->get<bool>() : fallback;
  }

  // A missing member gives `fallback`, which is not checked against the range. A present one must
  // be written as an integer, so 5.0 is refused along with text.
  bool Whole(const char* key, std::int64_t lo, std::int64_t hi, std::int64_t fallback,
             std::int64_t& out, AccountError& error) const {
    auto it = json.find(key);
    if (it == json.end()) {
      out = fallback;
      return true;
    }
    if (!it->is_number_integer()) {
      error = AccountError::Invalid(std::string(key) + " must be a whole number");
      return false;
    }
    // A number too big for a signed 64-bit integer would turn negative in get<std::int64_t>(), so
    // unsigned values are compared with `hi` first. With `hi` 1000000, the value
    // 18446744073709551615 would become -1; here it becomes 1000001 and fails the range test with
    // the right message. This needs `hi` to be non-negative and below the 64-bit maximum.
    out = it->is_number_unsigned() && it->get<std::uint64_t>() >
                                          static_cast<std::uint64_t>(hi)
              ? hi + 1
              : it->get<std::int64_t>();
    if (out < lo || out > hi) {
      error = AccountError::Invalid(std::string(key) + " must be from " + std::to_string(lo) +
                                    " to " + std::to_string(hi));
      return false;
    }
    return true;
  }
};

}  // namespace

// Everything the handlers share between request threads. Open fills the configuration and the
// pointers before any route can see them, and they are not replaced afterwards; what changes later
// is guarded by a mutex or is atomic, or lies behind the store, mailer and limiters.
struct AccountsService::Impl {
  AccountsServiceConfig config;
  std::unique_ptr<AccountStore> store;
  std::unique_ptr<RecoveryMail> mail;
  std::unique_ptr<RateLimiter> addressLimit;
  std::unique_ptr<RateLimiter> accountLimit;
  // With PostgreSQL, the log-in limits hold across every node on the
  // database. Declared after the limiters, so it stops before they go.
  std::unique_ptr<PgRateShare> rateShare;
  // Limits how many password hashes run at once, since each one takes a large block of memory.
  // Open clamps the count to the 64 that the type allows.
  std::unique_ptr<std::counting_semaphore<64>> hashSlots;
  AccountsMetrics metrics;
  // Guards baseAddress, which SetBaseAddress may write while ResetLink reads it.
  std::mutex baseMutex;
  std::string baseAddress;
  std::atomic<std::int64_t> lastPrune{0};

  // Seconds since the epoch. Ticket and token expiry and pruning all go by this value, so a clock
  // set in the configuration must count in seconds too.
  std::int64_t Now() const {
    if (config.clock) return config.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // ---- replies ----

  void Ok(HttpResponse& res, Json reply) {
    reply["ok"] = true;
    res.status = 200;
    res.SetContent(reply.dump(), "application/json");
  }

  void Fail(const HttpRequest& req, HttpResponse& res, const AccountError& e) {
    Json reply;
    reply["ok"] = false;
    reply["code"] = e.code;
    reply["error"] = e.name;
    reply["message"] = e.message;
    reply["report"] = req.path + ": " + e.name + " (" + std::to_string(e.code) + "): " + e.message;
    res.status = e.status;
    res.SetHeader(kErrorHeader, e.name);
    res.SetContent(reply.dump(), "application/json");
  }

  // ---- checks shared by the routes ----

  bool ReadBody(const HttpRequest& req, Body& body, AccountError& error) {
    // The `false` turns off exceptions: broken JSON comes back as a discarded value. Arrays and
    // bare values are refused as well, because the handlers look members up by name.
    body.json = Json::parse(req.body, nullptr, false);
    if (body.json.is_discarded() || !body.json.is_object()) {
      error = AccountError::Invalid("the request must be a JSON object");
      return false;
    }
    return true;
  }

  bool ReadTitle(const Body& body, std::string& title, AccountError& error) {
    if (!body.String("titleId", title, error)) return false;
    // The title must equal a configured one exactly. Since Open admits only letters, digits, _ and
    // - in titles, an accepted title holds no colon, and the limiter keys that begin with "title:"
    // stay unambiguous.
    for (const std::string& t : config.titles) {
      if (t == title) return true;
    }
    error = AccountError::Make(AccountErrorCode::unknownTitle, "this service does not serve that title");
    return false;
  }

  // Log-in, registration and recovery attempts, per address and per account.
  bool Admit(const HttpRequest& req, const std::string& accountKey, AccountError& error) {
    // The address is asked first, so an address that is already over its limit does not reach the
    // account's limiter and cannot use up that player's attempts.
    if (!addressLimit->Allow(req.remoteAddr)) {
      metrics.Limited(false);
      error = AccountError::Make(AccountErrorCode::tooManyRequests,
                                 "too many attempts from this address, try again later");
      return false;
    }
    // An empty key means the caller knows no account, as in the reset calls; only the address
    // limit applies then.
    if (!accountKey.empty() && !accountLimit->Allow(accountKey)) {
      metrics.Limited(true);
      error = AccountError::Make(AccountErrorCode::tooManyRequests,
                                 "too many attempts for this account, try again later");
      return false;
    }
    return true;
  }

  // The account of the request's session ticket.
  bool Authenticate(const HttpRequest& req, AccountRecord& account, AccountError& error) {
    std::string_view header = req.Header("authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // The scheme must be written exactly as "Bearer " and be followed by at least one character. A
    // shorter header simply fails the comparison.
    if (header.substr(0, kBearer.size()) != kBearer || header.size() == kBearer.size()) {
      error = AccountError::Make(AccountErrorCode::notAuthenticated, "a session ticket is needed");
      return false;
    }
    std::string hash = AccountSecrets::TokenHash(header.substr(kBearer.size()));
    std::int64_t accountId = 0;
    std::string why;
    StoreResult found = store->FindSession(hash, Now(), accountId, why);
    // The account is loaded only for a ticket that was found. A ticket whose account is gone gets
    // the same answer as an unknown one, while a store that did not answer is reported as such, so
    // that the player is not told to sign in again for nothing.
    if (found == StoreResult::ok) found = store->FindById(accountId, account, why);
    if (found == StoreResult::ok) return true;
    error = found == StoreResult::failed
                ? AccountError::Store(why)
                : AccountError::Make(AccountErrorCode::notAuthenticated,
                                     "the session ticket is unknown or has expired");
    return false;
  }

  bool Hash(std::string_view password, std::string& hash, AccountError& error) {
    // Waits, holding the request thread, until a slot is free. Verify draws on the same slots, so
    // registrations, log-ins and resets together stay within the limit.
    hashSlots->acquire();
    bool ok = AccountSecrets::HashPassword(password, hash);
    hashSlots->release();
    if (!ok) error = AccountError::Store("the password could not be hashed");
    return ok;
  }

  bool Verify(const std::string& hash, std::string_view password) {
    hashSlots->acquire();
    bool ok = AccountSecrets::VerifyPassword(hash, password);
    hashSlots->release();
    return ok;
  }

  // A new ticket for the account, and the log-in reply around it.
  bool SignIn(const AccountRecord& account, bool created, bool profile, Json& reply,
              AccountError& error) {
    // The plain ticket leaves only in the reply; the store gets its hash. If the session cannot be
    // saved, the function returns before the reply is touched, so no unusable ticket goes out.
    std::string ticket = AccountSecrets::NewToken();
    std::string why;
    const std::int64_t now = Now();
    if (store->AddSession(AccountSecrets::TokenHash(ticket), account.id, now + config.ticketSeconds,
                          why) != StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    reply["playerId"] = PlayerId(account.id);
    reply["ticket"] = ticket;
    reply["expiresAt"] = now + config.ticketSeconds;
    reply["created"] = created;
    if (profile) {
      reply["profile"] = {{"playerId", PlayerId(account.id)}, {"displayName", account.displayName}};
    }
    // There is no timer: sign-ins drive the cleaning. lastPrune starts at 0, so with a real clock
    // the first sign-in prunes, and later ones do so once 600 seconds have passed. The time is
    // noted before Prune runs, which lets sign-ins that arrive during a slow prune skip it.
    if (now - lastPrune.load() >= kPruneEverySeconds) {
      lastPrune = now;
      store->Prune(now);
    }
    return true;
  }

  // ---- the routes ----

  using Handler = bool (Impl::*)(const HttpRequest&, Json&, AccountError&);

  // A handler that returns false must have filled `error`, because its code picks the counter and
  // its status and name make up the response. Whatever it had put in the reply is then dropped.
  void Run(AccountAction action, Handler handler, const HttpRequest& req, HttpResponse& res) {
    Json reply = Json::object();
    AccountError error;
    if ((this->*handler)(req, reply, error)) {
      metrics.Count(action, 0);
      Ok(res, std::move(reply));
    } else {
      metrics.Count(action, error.code);
      Fail(req, res, error);
    }
  }

  // The body of a call that names a title and an e-mail address (and a
  // password when `password` is given), checked.
  bool ReadEmailCall(const HttpRequest& req, Body& body, std::string& title, std::string& email,
                     std::string& key, std::string* password, AccountError& error) {
    std::string emailIn, why;
    // The chain stops at the first failure, which leaves that step's message in `error`. ReadTitle
    // relies on ReadBody having run, and a null `password` skips that member, as Recover needs.
    if (!ReadBody(req, body, error) || !ReadTitle(body, title, error) ||
        !body.String("email", emailIn, error) ||
        (password && !body.String("password", *password, error))) {
      return false;
    }
    if (!AccountForm::CheckEmail(emailIn, email, key, why)) {
      error = AccountError::Make(AccountErrorCode::invalidEmail, why);
      return false;
    }
    return true;
  }

  bool Register(const HttpRequest& req, Json& reply, AccountError& error) {
    Body body;
    std::string title, password, email, key, why;
    if (!ReadEmailCall(req, body, title, email, key, &password, error)) return false;
    if (!AccountForm::CheckPassword(password, why)) {
      error = AccountError::Make(AccountErrorCode::invalidPassword, why);
      return false;
    }
    // Input that fails the form checks does not count as an attempt, while the store lookup and
    // the costly hash below come only after the limits.
    if (!Admit(req, title + ":" + key, error)) return false;
    AccountRecord existing;
    // This lookup spares the cost of hashing when the address is taken, but it does not settle the
    // matter: CreateEmailAccount does.
    StoreResult found = store->FindByEmail(title, key, existing, why);
    if (found == StoreResult::ok) {
      error = AccountError::Make(AccountErrorCode::emailNotAvailable,
                                 "an account with this e-mail address exists already");
      return false;
    }
    if (found == StoreResult::failed) {
      error = AccountError::Store(why);
      return false;
    }
    std::string hash;
    if (!Hash(password, hash, error)) return false;
    AccountRecord account;
    StoreResult made = store->CreateEmailAccount(title, email, key, hash, Now(), account, why);
    // Two registrations for one address can both pass the lookup above. The store lets one through
    // and answers conflict to the other, which gets the same error as if the lookup had found the
    // account.
    if (made == StoreResult::conflict) {
      error = AccountError::Make(AccountErrorCode::emailNotAvailable,
                                 "an account with this e-mail address exists already");
      return false;
    }
    if (made != StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    // The account exists by now, so if SignIn fails the player sees an error but can still log in
    // with the new password. The profile is included by default here, unlike in the two log-in
    // calls.
    return SignIn(account, true, body.Flag("profile", true), reply, error);
  }

  bool Login(const HttpRequest& req, Json& reply, AccountError& error) {
    Body body;
    std::string title, password, email, key, why;
    if (!ReadEmailCall(req, body, title, email, key, &password, error)) return false;
    // The same key as in Register, so log-ins and registrations for one address share a limit.
    // Device log-ins and recovery mails put their own word in the key and are limited apart.
    if (!Admit(req, title + ":" + key, error)) return false;
    AccountRecord account;
    StoreResult found = store->FindByEmail(title, key, account, why);
    if (found == StoreResult::failed) {
      error = AccountError::Store(why);
      return false;
    }
    // An unknown address and a wrong password give the same code and text. A store failure is
    // handled above, so it is not mistaken for either.
    if (found != StoreResult::ok || !Verify(account.passwordHash, password)) {
      error = AccountError::Make(AccountErrorCode::wrongEmailOrPassword,
                                 "the e-mail address or the password is wrong");
      return false;
    }
    return SignIn(account, false, body.Flag("profile", false), reply, error);
  }

  bool LoginDevice(const HttpRequest& req, Json& reply, AccountError& error) {
    Body body;
    std::string title, customId, why;
    if (!ReadBody(req, body, error) || !ReadTitle(body, title, error) ||
        !body.String("customId", customId, error)) {
      return false;
    }
    if (!AccountForm::CheckCustomId(customId, why)) {
      error = AccountError::Make(AccountErrorCode::invalidDeviceId, why);
      return false;
    }
    if (!Admit(req, title + ":device:" + customId, error)) return false;
    AccountRecord account;
    bool created = false;
    // With "create" false, an unknown device gives notFound instead of a new account. `created` is
    // passed on to the reply, so the client can tell a first visit from a return.
    StoreResult found = store->FindOrCreateByCustomId(title, customId, body.Flag("create", true),
                                                      Now(), account, created, why);
    if (found == StoreResult::notFound) {
      error = AccountError::Make(AccountErrorCode::accountNotFound, "no account uses this device");
      return false;
    }
    if (found != StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    return SignIn(account, created, body.Flag("profile", false), reply, error);
  }

  std::string ResetLink(const std::string& token) {
    // The configured public address wins; the one given to SetBaseAddress is only a fallback,
    // copied under the lock. The token goes in unescaped because its URL-safe base64 alphabet
    // needs no escaping.
    std::string base = config.publicUrl;
    if (base.empty()) {
      std::lock_guard<std::mutex> lock(baseMutex);
      base = baseAddress;
    }
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "accounts/reset-password?token=" + token;
  }

  bool Recover(const HttpRequest& req, Json&, AccountError& error) {
    Body body;
    std::string title, email, key, why;
    if (!ReadEmailCall(req, body, title, email, key, nullptr, error)) return false;
    if (!Admit(req, title + ":mail:" + key, error)) return false;
    // Checked before the lookup and the token, so a server that cannot send mail leaves no token
    // behind and does not replace an earlier one.
    if (!mail->CanSend()) {
      error = AccountError::Make(AccountErrorCode::mailFailed,
                                 "this server has no way to send mail set up");
      return false;
    }
    AccountRecord account;
    StoreResult found = store->FindByEmail(title, key, account, why);
    if (found == StoreResult::notFound) {
      error = AccountError::Make(AccountErrorCode::accountNotFound,
                                 "no account uses this e-mail address");
      return false;
    }
    if (found != StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    std::string token = AccountSecrets::NewToken();
    const std::string tokenHash = AccountSecrets::TokenHash(token);
    // Rounds down, so the mail does not promise more time than the token has: 3600 seconds reads
    // as 60 minutes, and 119 as 1.
    const std::int64_t minutes = config.recoverySeconds / 60;
    // The hash is stored before the mail is sent, so the code already works when the mail arrives.
    // The price is that a failed send has to take it back.
    if (store->AddRecoveryToken(tokenHash, account.id, Now() + config.recoverySeconds, why) !=
        StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    Mail m;
    // Goes to the address as stored at registration, which may differ in case from the one typed
    // now.
    m.to = account.email;
    m.subject = "Reset your " + title + " password";
    m.text = "Someone, probably you, asked to set a new password for the " + title +
             " account of this e-mail address.\n\n"
             "Open this page to choose a new password:\n" +
             ResetLink(token) + "\n\nor enter this code on the page:\n" + token +
             "\n\nThe code works once, within " + std::to_string(minutes) +
             " minutes. If you did not ask for it, ignore this mail: your password stays as it is.\n";
    bool sent = mail->Send(m, why);
    metrics.Mail(mail->UsesOutbox(), sent);
    if (!sent) {
      // The player is told the mail did not go; a code that a relay may
      // still hold, having refused the mail after reading it, must not work.
      std::string ignored;
      store->DropRecoveryToken(tokenHash, ignored);
      error = AccountError::Make(AccountErrorCode::mailFailed, why);
      return false;
    }
    return true;
  }

  // The token and the new password; an error says what went wrong.
  bool SetNewPassword(const std::string& token, const std::string& password, AccountError& error) {
    std::string why;
    if (!AccountForm::CheckPassword(password, why)) {
      error = AccountError::Make(AccountErrorCode::invalidPassword, why);
      return false;
    }
    // Tokens from NewToken are 43 characters long, so this bound leaves ample room, and an empty
    // or oversized code is refused before a hash is spent on it.
    if (token.empty() || token.size() > 128) {
      error = AccountError::Make(AccountErrorCode::invalidRecoveryToken,
                                 "the code is unknown, used or expired");
      return false;
    }
    std::string hash;
    // Hashing comes before the token is spent. If it fails, the store has not been called and the
    // player can try the same code again.
    if (!Hash(password, hash, error)) return false;
    std::int64_t accountId = 0;
    StoreResult done =
        store->ResetPassword(AccountSecrets::TokenHash(token), Now(), hash, accountId, why);
    if (done == StoreResult::notFound) {
      error = AccountError::Make(AccountErrorCode::invalidRecoveryToken,
                                 "the code is unknown, used or expired");
      return false;
    }
    if (done != StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    return true;
  }

  bool ResetJson(const HttpRequest& req, Json&, AccountError& error) {
    Body body;
    std::string token, password;
    if (!ReadBody(req, body, error) || !body.String("token", token, error) ||
        !body.String("password", password, error)) {
      return false;
    }
    if (!Admit(req, "", error)) return false;
    return SetNewPassword(token, password, error);
  }

  // The page a player opens from the mail, and the form it posts back.
  void ResetPageRoute(const HttpRequest& req, HttpResponse& res) {
    std::string token, password, repeat;
    bool posted = req.method == "POST";
    // Other names are ignored, and when a name is repeated the last value wins.
    for (const auto& [k, v] : req.params) {
      if (k == "token") token = v;
      if (k == "password") password = v;
      if (k == "repeat") repeat = v;
    }
    // The address of this page can hold a live token: no-store keeps the page out of caches, and
    // no-referrer keeps its address out of requests made from it. The policy lets the page use
    // inline styles and post to its own origin, and blocks scripts.
    res.SetHeader("Cache-Control", "no-store");
    res.SetHeader("Referrer-Policy", "no-referrer");
    res.SetHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    if (!posted) {
      res.status = 200;
      res.SetContent(ResetPage::Form(token, ""), "text/html; charset=utf-8");
      return;
    }
    AccountError error;
    bool ok = false;
    // A typing slip is caught before Admit, so it does not count against the address.
    if (password != repeat) {
      error = AccountError::Make(AccountErrorCode::invalidPassword, "the two passwords differ");
    } else if (Admit(req, "", error)) {
      ok = SetNewPassword(token, password, error);
    }
    // This route does not pass through Run, so it counts its own outcome. Merely showing the form
    // is not counted.
    metrics.Count(AccountAction::reset, ok ? 0 : error.code);
    if (ok) {
      res.status = 200;
      res.SetContent(ResetPage::Done(), "text/html; charset=utf-8");
    } else {
      res.status = error.status;
      res.SetHeader(kErrorHeader, error.name);
      // The form comes back with the token still in it, so the player can correct the password
      // without reopening the mail. The passwords themselves are not sent back.
      res.SetContent(ResetPage::Form(token, error.message), "text/html; charset=utf-8");
    }
  }

  bool DisplayName(const HttpRequest& req, Json& reply, AccountError& error) {
    Body body;
    AccountRecord account;
    std::string in, name, key, why;
    if (!ReadBody(req, body, error) || !Authenticate(req, account, error) ||
        !body.String("displayName", in, error)) {
      return false;
    }
    if (!AccountForm::CleanDisplayName(in, name, key, why)) {
      error = AccountError::Make(AccountErrorCode::invalidDisplayName, why);
      return false;
    }
    StoreResult set = store->SetDisplayName(account.id, name, key, why);
    if (set == StoreResult::conflict) {
      error = AccountError::Make(AccountErrorCode::nameNotAvailable, "Name not available");
      return false;
    }
    if (set != StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    // Returns the trimmed and normalised name, which may differ from what was typed.
    reply["displayName"] = name;
    return true;
  }

  bool Statistics(const HttpRequest& req, Json&, AccountError& error) {
    Body body;
    AccountRecord account;
    if (!ReadBody(req, body, error) || !Authenticate(req, account, error)) return false;
    auto it = body.json.find("statistics");
    // The order matters: the type is tested before the size. Every entry is checked before the
    // store is called, so one bad entry refuses the whole list and nothing is written.
    if (it == body.json.end() || !it->is_array() || it->empty() ||
        it->size() > kMaxStatisticsPerCall) {
      error = AccountError::Make(AccountErrorCode::invalidStatistic,
                                 "statistics must be a list of 1 to 25 name and value pairs");
      return false;
    }
    std::vector<StatisticUpdate> values;
    for (const Json& entry : *it) {
      if (!entry.is_object()) {
        error = AccountError::Make(AccountErrorCode::invalidStatistic,
                                   "each statistic is an object with a name and a value");
        return false;
      }
      Body item{entry};
      std::string name, why;
      std::int64_t value = 0;
      // Values travel as 64-bit numbers but must fit 32 bits: 2147483647 passes and 2147483648 is
      // refused.
      if (!item.String("name", name, error) ||
          !item.Whole("value", std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), 0, value, error)) {
        // String and Whole report a general input error. Its code and name are replaced here so
        // the client sees a statistics error, while the message naming the member stays.
        error.code = static_cast<int>(AccountErrorCode::invalidStatistic);
        error.name = AccountError::NameOf(AccountErrorCode::invalidStatistic);
        return false;
      }
      // Whole accepts a missing member as 0, so absence needs its own test; without it, an entry
      // with only a name would record a 0.
      if (item.json.find("value") == item.json.end()) {
        error = AccountError::Make(AccountErrorCode::invalidStatistic, "a statistic needs a value");
        return false;
      }
      if (!AccountForm::CheckStatisticName(name, why)) {
        error = AccountError::Make(AccountErrorCode::invalidStatistic, why);
        return false;
      }
      values.emplace_back(name, value);
    }
    std::string why;
    if (store->UpdateStatistics(account.id, account.titleId, values, Now(), why) !=
        StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    return true;
  }

  bool Board(bool around, const HttpRequest& req, Json& reply, AccountError& error) {
    Body body;
    AccountRecord account;
    std::string statistic, why;
    std::int64_t start = 0, max = 0;
    // "start" is checked for both kinds of board, though the one around the player does not use
    // it.
    if (!ReadBody(req, body, error) || !Authenticate(req, account, error) ||
        !body.String("statistic", statistic, error) ||
        !body.Whole("start", 0, kMaxStart, 0, start, error) ||
        !body.Whole("max", 1, std::numeric_limits<std::int32_t>::max(), kMaxLeaderboardRows,
                    max, error)) {
      return false;
    }
    if (!AccountForm::CheckStatisticName(statistic, why)) {
      error = AccountError::Make(AccountErrorCode::invalidStatistic, why);
      return false;
    }
    // A large "max" is cut, not refused: 200 gives 50 rows and 10 gives 10.
    int count = static_cast<int>(std::min<std::int64_t>(max, kMaxLeaderboardRows));
    std::vector<LeaderboardRow> rows;
    StoreResult got = around ? store->LeaderboardAround(account.titleId, statistic, account.id,
                                                        count, rows, why)
                             : store->Leaderboard(account.titleId, statistic,
                                                  static_cast<int>(start), count, rows, why);
    if (got != StoreResult::ok) {
      error = AccountError::Store(why);
      return false;
    }
    Json entries = Json::array();
    for (const LeaderboardRow& r : rows) {
      entries.push_back({{"position", r.position},
                         {"displayName", r.displayName},
                         {"playerId", PlayerId(r.accountId)},
                         {"value", r.value}});
    }
    reply["entries"] = std::move(entries);
    return true;
  }

  bool Leaderboard(const HttpRequest& q, Json& r, AccountError& e) { return Board(false, q, r, e); }
  bool Around(const HttpRequest& q, Json& r, AccountError& e) { return Board(true, q, r, e); }

  void Routes(HttpRoutes& routes) {
    struct Route {
      const char* path;
      AccountAction action;
      Handler handler;
    };
    const Route table[] = {
        {"/accounts/register", AccountAction::registration, &Impl::Register},
        {"/accounts/login", AccountAction::login, &Impl::Login},
        {"/accounts/login-device", AccountAction::guest, &Impl::LoginDevice},
        {"/accounts/recover", AccountAction::recover, &Impl::Recover},
        {"/accounts/display-name", AccountAction::name, &Impl::DisplayName},
        {"/accounts/statistics", AccountAction::statistic, &Impl::Statistics},
        {"/accounts/leaderboard", AccountAction::leaderboard, &Impl::Leaderboard},
        {"/accounts/leaderboard-around", AccountAction::around, &Impl::Around},
    };
    for (const Route& r : table) {
      // The action and handler are copied into the lambda because `table` is gone once Routes
      // returns. `this` is kept as a plain pointer, so the Impl must outlive the routes.
      AccountAction action = r.action;
      Handler handler = r.handler;
      routes.Add("POST", r.path, [this, action, handler](const HttpRequest& q, HttpResponse& s) {
        Run(action, handler, q, s);
      });
    }
    // The reset page: a form for people (GET, and its url-encoded POST) and
    // the same as JSON for programs.
    routes.Add("GET", "/accounts/reset-password",
               [this](const HttpRequest& q, HttpResponse& s) { ResetPageRoute(q, s); });
    routes.Add("POST", "/accounts/reset-password", [this](const HttpRequest& q, HttpResponse& s) {
      // Compares only the first 16 characters, the length of "application/json", so a charset
      // after it does not matter. Anything else is treated as the posted form.
      if (q.Header("content-type").substr(0, 16) == "application/json") {
        Run(AccountAction::reset, &Impl::ResetJson, q, s);
      } else {
        ResetPageRoute(q, s);
      }
    });
  }
};

AccountsService::AccountsService() = default;
AccountsService::~AccountsService() { Close(); }

bool AccountsService::Open(const AccountsServiceConfig& config,
                           std::function<void(std::string_view)> notice, std::string& error) {
  if (impl_) {
    error = "the accounts service is already open";
    return false;
  }
  if (!AccountSecrets::Init()) {
    error = "libsodium could not start";
    return false;
  }
  if (config.titles.empty()) {
    error = "the accounts service needs at least one title";
    return false;
  }
  for (const std::string& t : config.titles) {
    if (!AccountForm::CheckTitleId(t)) {
      error = "title \"" + t + "\" must be 1 to 32 letters, digits, _ or -";
      return false;
    }
  }
  // Everything is built in a local Impl and moved into impl_ as the last step. A failure on the
  // way frees what was made, leaves the service closed, and lets Open be called again.
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  const bool postgres = IsPostgresUri(config.db);
  std::string path;
  if (postgres) {
    impl->store = PgAccountStore::Open(config.db, error);
  } else if (SqliteFilePath(config.db, "account store must be sqlite:PATH or postgres://...",
                            path, error)) {
    impl->store = SqliteAccountStore::Open(path, error);
  }
  // Also catches a malformed store address: SqliteFilePath then returns false and no store is
  // opened.
  if (!impl->store) return false;
  MailConfig mail;
  mail.smtpUrl = config.smtpUrl;
  mail.smtpUser = config.smtpUser;
  mail.smtpPassword = config.smtpPassword;
  mail.smtpCaFile = config.smtpCaFile;
  mail.from = config.mailFrom;
  mail.outboxDir = config.outboxDir;
  // With SQLite the outbox defaults to a directory beside the database file: "data/accounts.db"
  // gives "data/outbox".
  if (mail.outboxDir.empty() && !postgres) {
    mail.outboxDir = (std::filesystem::path(path).parent_path() / "outbox").string();
  }
  // A database has no directory to put the outbox beside, and a guess (the
  // working directory) would scatter mail over the nodes unseen: without a
  // relay or an outbox, recovery mail is refused (and the start says so).
  impl->mail = std::make_unique<RecoveryMail>(mail);
  impl->addressLimit =
      std::make_unique<RateLimiter>(config.loginAddressRate, config.loginAddressBurst);
  impl->accountLimit =
      std::make_unique<RateLimiter>(config.loginAccountRate, config.loginAccountBurst);
  if (postgres) {
    // The share works on the limiters through plain pointers, so both must exist before it starts.
    // If it cannot start, Open fails; the node does not go on with limits of its own.
    impl->rateShare = PgRateShare::Start(
        config.db, {{"la", impl->addressLimit.get()}, {"lc", impl->accountLimit.get()}}, error);
    if (!impl->rateShare) return false;
  }
  // Clamping turns 0 into 1 and 200 into 64. With no slots at all, the first password hash would
  // wait forever.
  impl->hashSlots = std::make_unique<std::counting_semaphore<64>>(
      std::clamp(config.hashSlots, 1, 64));
  if (notice) {
    if (!impl->mail->CanSend()) {
      notice("accounts: no SMTP relay or outbox is set; recovery mail is refused (set --smtp-url)");
    } else if (impl->mail->UsesOutbox()) {
      notice("accounts: no SMTP relay is set; recovery mail is written to " + mail.outboxDir);
    } else {
      notice("accounts: recovery mail goes through the SMTP relay");
    }
  }
  impl_ = std::move(impl);
  return true;
}

void AccountsService::SetBaseAddress(const std::string& base) {
  // An address set before Open is dropped without an error, so this has to be called afterwards.
  if (!impl_) return;
  std::lock_guard<std::mutex> lock(impl_->baseMutex);
  impl_->baseAddress = base;
}

void AccountsService::AddRoutes(HttpRoutes& routes) {
  if (impl_) impl_->Routes(routes);
}

bool AccountsService::Healthy(std::string& error) {
  if (!impl_) {
    error = "the accounts service is closed";
    return false;
  }
  return impl_->store->Ping(error);
}

std::string AccountsService::Metrics() const { return impl_ ? impl_->metrics.Render() : ""; }

// Frees the Impl that the registered routes point to, so requests must have stopped by then.
// Calling it twice does no harm, and Open may be called again afterwards.
void AccountsService::Close() { impl_.reset(); }

}  // namespace velmora
