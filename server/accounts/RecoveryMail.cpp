/*
 * Builds a mail as one text and hands it to one of two carriers. Send picks the outbox when no
 * relay URL is set and SMTP through libcurl otherwise; both call Message, so a filed mail has the
 * same headers and body as a sent one. For SMTP, libcurl pulls the text piece by piece through
 * ReadUpload, while an Upload on the stack keeps the place reached. Both ways report failure as
 * false with a reason in error.
 */
#include "server/accounts/RecoveryMail.h"

#include <curl/curl.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace {

long long UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The bare address of "Name <a@b>" or "a@b", for the SMTP envelope.
std::string EnvelopeAddress(const std::string& from) {
  // For "Name <a@b>" open is 5 and close is 9, so substr(6, 3) gives "a@b". Without a pair of
  // brackets the whole text is taken as the address.
  size_t open = from.find('<');
  size_t close = from.find('>', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) {
    return from.substr(open + 1, close - open - 1);
  }
  return from;
}

// Header values come from our own settings and checked addresses; line
// breaks are dropped all the same so that no value can add a header.
std::string HeaderValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

// The place reached in one transfer. The text is borrowed, so the string must stay alive and
// unchanged until curl_easy_perform returns.
struct Upload {
  const std::string* text;
  size_t offset = 0;
};

// libcurl calls this repeatedly until it returns 0, which ends the mail: 100 bytes through a
// 64-byte buffer go as 64, 36, then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  size_t left = up->text->size() - up->offset;
  size_t n = std::min(left, size * count);
  up->text->copy(buffer, n, up->offset);
  up->offset += n;
  return n;
}

}  // namespace

std::string RecoveryMail::Message(const Mail& mail, long long unixSeconds) const {
  char date[64];
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  // Broken down in UTC, to agree with the fixed +0000 below: 0 gives "Thu, 01 Jan 1970 00:00:00
  // +0000".
  gmtime_r(&t, &tm);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  std::string message;
  message += "Date: " + std::string(date) + "\r\n";
  message += "From: " + HeaderValue(config_.from) + "\r\n";
  message += "To: <" + HeaderValue(mail.to) + ">\r\n";
  message += "Subject: " + HeaderValue(mail.subject) + "\r\n";
  message += "MIME-Version: 1.0\r\n";
  message += "Content-Type: text/plain; charset=utf-8\r\n";
  message += "Content-Transfer-Encoding: 8bit\r\n";
  message += "\r\n";
  // Dropping each CR and writing each LF as CRLF gives the same result for LF and CRLF input, with
  // no doubled CR.
  for (char c : mail.text) {
    if (c == '\n') {
      message += "\r\n";
    } else if (c != '\r') {
      message += c;
    }
  }
  message += "\r\n";
  return message;
}

bool RecoveryMail::Send(const Mail& mail, std::string& error) const {
  return UsesOutbox() ? WriteOutbox(mail, error) : SendSmtp(mail, error);
}

bool RecoveryMail::WriteOutbox(const Mail& mail, std::string& error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(config_.outboxDir, ec);
  if (ec) {
    error = "cannot make the outbox " + config_.outboxDir + ": " + ec.message();
    return false;
  }
  long long now = UnixSeconds();
  char name[64];
  // The random part keeps two mails filed in the same second from sharing a name.
  std::snprintf(name, sizeof name, "%lld-%08x.eml", now, randombytes_random());
  fs::path final = fs::path(config_.outboxDir) / name;
  fs::path temp = final;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << Message(mail, now);
    out.flush();
    // The flush above brings a late write error, such as a full disk, to light before the rename.
    // The block then closes the stream, so the rename moves a finished file.
    if (!out) {
      error = "cannot write " + temp.string();
      fs::remove(temp, ec);
      return false;
    }
  }
  // A reader of the outbox sees whole mails only.
  fs::rename(temp, final, ec);
  if (ec) {
    error = "cannot write " + final.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool RecoveryMail::SendSmtp(const Mail& mail, std::string& error) const {
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "cannot start the mail transfer";
    return false;
  }
  std::string message = Message(mail, UnixSeconds());
  Upload upload{&message};
  std::string from = "<" + EnvelopeAddress(config_.from) + ">";
  std::string to = "<" + mail.to + ">";
  // libcurl keeps a pointer to this list and does not copy it, so it may be freed only after the
  // transfer.
  curl_slist* recipients = curl_slist_append(nullptr, to.c_str());
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, config_.smtpUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // smtp:// upgrades with STARTTLS and refuses to go on in the clear.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  if (!config_.smtpCaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, config_.smtpCaFile.c_str());
  if (!config_.smtpUser.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, config_.smtpUser.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, config_.smtpPassword.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  // Keeps libcurl from using signals for its timeouts, which do not go well with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, config_.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  // The text holds the recovery link, so the buffer is wiped once libcurl has finished reading it.
  sodium_memzero(message.data(), message.size());
  if (code != CURLE_OK) {
    error = std::string("the mail relay refused the mail: ") +
            (errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    return false;
  }
  return true;
}

}  // namespace velmora
