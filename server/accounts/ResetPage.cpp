/*
 * Builds the HTML of the password reset page as strings, with no state between calls. Form and
 * Done each make a body and pass it to Page, which wraps it in the shared head and style. Text
 * from outside goes through Escape on its way into a body.
 */
#include "server/accounts/ResetPage.h"

namespace velmora {

namespace {

// Puts body in as it stands, since it holds markup; callers must escape any outside text before
// they pass it.
std::string Page(const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Velmora password</title><style>"
         "body{font-family:sans-serif;background:#1d3a5f;color:#fff;display:flex;"
         "justify-content:center;padding:40px 16px;margin:0}"
         "main{background:#12263f;border-radius:16px;padding:24px;max-width:380px;width:100%}"
         "h1{color:#ffcc1a;font-size:24px;margin-top:0}label{display:block;margin:14px 0 4px;"
         "color:#d8ecff}input{width:100%;box-sizing:border-box;padding:10px;border-radius:8px;"
         "border:0;font-size:16px}button{margin-top:20px;width:100%;padding:12px;border:0;"
         "border-radius:24px;background:#38c172;color:#fff;font-size:18px;font-weight:bold}"
         ".error{background:#e8343a;padding:10px;border-radius:8px}</style></head><body><main>" +
         body + "</main></body></html>\n";
}

}  // namespace

// One pass over the input, so the ampersands it writes are not escaped again: "<b>" becomes
// "&lt;b&gt;". With both quote signs replaced, the result also fits inside a quoted attribute.
std::string ResetPage::Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ResetPage::Form(const std::string& token, const std::string& error) {
  std::string body = "<h1>Set a new password</h1>";
  if (!error.empty()) body += "<p class=\"error\">" + Escape(error) + "</p>";
  // The handler of this form gets the fields token, password and repeat. The length limits here
  // are checked by the browser alone, and a request sent without the form skips them.
  body +=
      "<form method=\"post\" action=\"/accounts/reset-password\">"
      "<label for=\"token\">Code from the mail</label>"
      "<input id=\"token\" name=\"token\" autocomplete=\"off\" required value=\"" +
      Escape(token) +
      "\">"
      "<label for=\"password\">New password (at least 6 characters)</label>"
      "<input id=\"password\" name=\"password\" type=\"password\" minlength=\"6\" "
      "autocomplete=\"new-password\" required>"
      "<label for=\"repeat\">New password again</label>"
      "<input id=\"repeat\" name=\"repeat\" type=\"password\" minlength=\"6\" "
      "autocomplete=\"new-password\" required>"
      "<button type=\"submit\">Save password</button></form>";
  return Page(body);
}

std::string ResetPage::Done() {
  return Page("<h1>Password saved</h1><p>Your new password is set. Go back to the game and log "
              "in with it.</p>");
}

}  // namespace velmora
