// Sends the account-recovery mail: through an SMTP relay when one is set
// (libcurl), else into an outbox directory as one .eml file per mail, which
// is how a development machine or the embedded service "sends" it. The
// mail holds the recovery link; it is never logged.
#pragma once

#include <string>

namespace velmora {

struct MailConfig {
  // smtp://host:587 or smtps://host:465; empty: write to the outbox.
  std::string smtpUrl;
  std::string smtpUser;
  std::string smtpPassword;
  std::string smtpCaFile;  // PEM certificates to trust; empty: the system's
  std::string from = "Velmora <no-reply@velmora.invalid>";
  std::string outboxDir;
  long timeoutSeconds = 20;
};

struct Mail {
  std::string to;
  std::string subject;
  std::string text;  // plain text, lines joined by "\n"
};

class RecoveryMail {
 public:
  explicit RecoveryMail(MailConfig config) : config_(std::move(config)) {}
  bool UsesOutbox() const { return config_.smtpUrl.empty(); }
  // False with neither a relay nor an outbox.
  bool CanSend() const { return !config_.smtpUrl.empty() || !config_.outboxDir.empty(); }
  const MailConfig& config() const { return config_; }
  // Sends or files the mail; false with the reason (no secret in it).
  bool Send(const Mail& mail, std::string& error) const;
  // The full message as sent: headers, blank line, body with CRLF ends.
  std::string Message(const Mail& mail, long long unixSeconds) const;

 private:
  bool SendSmtp(const Mail& mail, std::string& error) const;
  bool WriteOutbox(const Mail& mail, std::string& error) const;
  MailConfig config_;
};

}  // namespace velmora
