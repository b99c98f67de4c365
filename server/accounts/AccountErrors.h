// The accounts service's refusals: a numeric code the game acts on, a name,
// the HTTP status, and a message for the player. 1058 (a display name that is
// taken) is the one the game's name window reacts to.
#pragma once

#include <string>

namespace velmora {

// Turns a kind of refusal into a complete error value. Make takes an enumerator and a message and
// looks up the name and the HTTP status in two switches, so a caller picks only the code and the
// text; Invalid and Store go through it with the code already chosen. A new enumerator needs a
// case in NameOf, and one in StatusOf unless 400 suits it.
enum class AccountErrorCode : int {
  invalidRequest = 1000,
  accountNotFound = 1001,
  wrongEmailOrPassword = 1002,
  unknownTitle = 1003,
  invalidEmail = 1005,
  emailNotAvailable = 1006,
  invalidPassword = 1007,
  invalidDisplayName = 1008,
  invalidDeviceId = 1009,
  invalidStatistic = 1010,
  nameNotAvailable = 1058,
  notAuthenticated = 1100,
  tooManyRequests = 1199,
  invalidRecoveryToken = 1200,
  mailFailed = 1201,
  serviceError = 1500,
};

// A default-constructed value has code 0, which no enumerator uses, and status 200, so it does not
// read as a refusal.
struct AccountError {
  int code = 0;
  // Not owned: NameOf returns string literals, which live as long as the program, so copies can
  // share the pointer.
  const char* name = "";
  int status = 200;
  std::string message;

  static const char* NameOf(AccountErrorCode code);
  static int StatusOf(AccountErrorCode code);
  // For example, nameNotAvailable gives code 1058, name "NameNotAvailable" and status 409.
  static AccountError Make(AccountErrorCode code, std::string message) {
    return AccountError{static_cast<int>(code), NameOf(code), StatusOf(code), std::move(message)};
  }
  static AccountError Invalid(std::string message) {
    return Make(AccountErrorCode::invalidRequest, std::move(message));
  }
  // The store's own reason stays in the report: it names no secret.
  static AccountError Store(std::string why) {
    return Make(AccountErrorCode::serviceError, "the account service failed: " + why);
  }
};

inline const char* AccountError::NameOf(AccountErrorCode code) {
  switch (code) {
    case AccountErrorCode::invalidRequest: return "InvalidRequest";
    case AccountErrorCode::accountNotFound: return "AccountNotFound";
    case AccountErrorCode::wrongEmailOrPassword: return "WrongEmailOrPassword";
    case AccountErrorCode::unknownTitle: return "UnknownTitle";
    // The text is not always the enumerator's spelling (see also mailFailed), so it cannot be
    // generated from it.
    case AccountErrorCode::invalidEmail: return "InvalidEmailAddress";
    case AccountErrorCode::emailNotAvailable: return "EmailAddressNotAvailable";
    case AccountErrorCode::invalidPassword: return "InvalidPassword";
    case AccountErrorCode::invalidDisplayName: return "InvalidDisplayName";
    case AccountErrorCode::invalidDeviceId: return "InvalidDeviceId";
    case AccountErrorCode::invalidStatistic: return "InvalidStatistic";
    case AccountErrorCode::nameNotAvailable: return "NameNotAvailable";
    case AccountErrorCode::notAuthenticated: return "NotAuthenticated";
    case AccountErrorCode::tooManyRequests: return "TooManyRequests";
    case AccountErrorCode::invalidRecoveryToken: return "InvalidRecoveryToken";
    case AccountErrorCode::mailFailed: return "MailNotSent";
    case AccountErrorCode::serviceError: return "ServiceError";
  }
  // Reached only by a value cast from a number that matches no enumerator.
  return "ServiceError";
}

inline int AccountError::StatusOf(AccountErrorCode code) {
  switch (code) {
    case AccountErrorCode::accountNotFound: return 404;
    case AccountErrorCode::wrongEmailOrPassword:
    case AccountErrorCode::notAuthenticated: return 401;
    case AccountErrorCode::emailNotAvailable:
    case AccountErrorCode::nameNotAvailable: return 409;
    case AccountErrorCode::tooManyRequests: return 429;
    case AccountErrorCode::mailFailed: return 502;
    case AccountErrorCode::serviceError: return 500;
    // Covers the remaining codes, 1000, 1003, 1005, 1007 to 1010 and 1200: the request itself was
    // unacceptable.
    default: return 400;
  }
}

}  // namespace velmora
