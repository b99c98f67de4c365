// A small SMTP relay on loopback for the recovery-mail tests (Boost.Asio and
// OpenSSL): it offers STARTTLS with a certificate made for the run, takes
// AUTH PLAIN or LOGIN, and records the conversation, whether each command
// came over TLS, the credentials and the message. It can refuse the
// recipient or the message with a 5xx, or offer no TLS at all.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

// Sessions are served one after another on thread_, while the test reads the record from its own
// thread. mutex_ guards the commands, message and credentials, and the accessors return copies, so
// a test can hold a result while a session goes on. refuse and offerTls are atomic because the
// test sets them while the thread reads them.
class SmtpPeer {
 public:
  // A refused recipient gets its 550 at RCPT. A refused message gets its 554 only after the whole
  // text was taken, so Message() still returns it.
  enum class Refuse { nothing, recipient, message };

  // line has no line ending; tls lets a test tell a sign-in sent in the clear from one sent after
  // STARTTLS.
  struct Command {
    std::string line;
    bool tls = false;
  };

  // certDir: where the certificate (also the relay's CA file) is written.
  explicit SmtpPeer(const std::filesystem::path& certDir)
      : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
        tls_(boost::asio::ssl::context::tls_server) {
    // The certificate has to be in tls_ before the thread can serve a handshake. The thread starts
    // in the body because thread_ is declared before mutex_ and the records, which Serve uses and
    // which must exist by then.
    MakeCertificate(certDir);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SmtpPeer() {
    // Set before the wake-up connection, since Serve looks at it as soon as accept returns. The
    // join waits for a session still open, so clients should have hung up by now.
    stopping_ = true;
    boost::system::error_code ec;
    // Wakes the accept with a connection of our own.
    boost::asio::ip::tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ec);
    thread_.join();
  }

  // The acceptor was bound to port 0, so the system chose the port and only the endpoint knows it.
  int Port() const { return acceptor_.local_endpoint().port(); }
  std::string Url() const { return "smtp://127.0.0.1:" + std::to_string(Port()); }
  std::string CaFile() const { return caFile_; }

  std::atomic<Refuse> refuse{Refuse::nothing};
  std::atomic<bool> offerTls{true};

  std::vector<Command> Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  std::string Message() {
    std::lock_guard<std::mutex> lock(mutex_);
    return message_;
  }
  // "user\0password" as the client signed in, empty when it did not.
  std::string Credentials() {
    std::lock_guard<std::mutex> lock(mutex_);
    return credentials_;
  }
  // Forgets the record so that the next mail can be checked alone; refuse and offerTls keep their
  // settings.
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
    message_.clear();
    credentials_.clear();
  }

 private:
  using Tcp = boost::asio::ip::tcp;

  // Makes a self-signed certificate, which is why one PEM text serves both as the relay's chain
  // and as the CA file a client is told to trust.
  void MakeCertificate(const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // X.509 counts versions from 0: 2 means version 3, the first with extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago to an hour ahead, which bounds how long one peer can be used.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    // The client connects by address, so the name check needs an IP entry, matching the host in
    // Url().
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers all the fields set above.
    X509_sign(cert, key, EVP_sha256());
    auto pem = [](auto write) {
      BIO* bio = BIO_new(BIO_s_mem());
      write(bio);
      char* data = nullptr;
      long n = BIO_get_mem_data(bio, &data);
      // data points into the BIO's own memory, so the text is copied before BIO_free.
      std::string text(data, static_cast<std::size_t>(n));
      BIO_free(bio);
      return text;
    };
    std::string certPem = pem([&](BIO* b) { PEM_write_bio_X509(b, cert); });
    std::string keyPem = pem([&](BIO* b) {
      PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    X509_free(cert);
    EVP_PKEY_free(key);
    caFile_ = (dir / "relay-ca.pem").string();
    std::ofstream(caFile_) << certPem;
    tls_.use_certificate_chain(boost::asio::buffer(certPem));
    tls_.use_private_key(boost::asio::buffer(keyPem), boost::asio::ssl::context::pem);
  }

  void Serve() {
    while (!stopping_) {
      Tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (ec || stopping_) break;
      boost::asio::streambuf in;
      Converse(socket, in, false, &socket);
    }
  }

  void Record(const std::string& line, bool tls) {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back({line, tls});
  }

  // read_until may take in more than one line; the rest stays in the buffer. The same buffer must
  // therefore be passed for the whole session, or commands sent together would be lost.
  template <typename Stream>
  static bool ReadLine(Stream& s, boost::asio::streambuf& in, std::string& line) {
    boost::system::error_code ec;
    boost::asio::read_until(s, in, "\r\n", ec);
    if (ec) return false;
    std::istream is(&in);
    std::getline(is, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  // A failed write is not reported here: on a broken connection the next ReadLine fails and ends
  // the session.
  template <typename Stream>
  static void Say(Stream& s, const std::string& text) {
    boost::system::error_code ec;
    boost::asio::write(s, boost::asio::buffer(text + "\r\n"), ec);
  }
  // EVP_DecodeBlock yields three bytes for each four characters and counts padding as zero bytes,
  // so these are cut off afterwards. "YWI=" decodes to 3 bytes, has one '=', and leaves the 2
  // bytes "ab". Text that cannot be decoded gives an empty string.
  static std::string Base64Decode(const std::string& b64) {
    std::string out(b64.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()),
                            static_cast<int>(b64.size()));
    if (n < 0) return "";
    out.resize(static_cast<std::size_t>(n));
    std::size_t pad = 0;
    for (auto it = b64.rbegin(); it != b64.rend() && *it == '='; ++it) ++pad;
    out.resize(out.size() - std::min(pad, out.size()));
    return out;
  }

  // One session; a STARTTLS goes on over TLS in a nested call.
  template <typename Stream>
  void Converse(Stream& s, boost::asio::streambuf& in, bool tls, Tcp::socket* raw) {
    if (!tls) Say(s, "220 peer.test ESMTP");
    std::string line;
    while (ReadLine(s, in, line)) {
      // Recorded before it is judged, so refused and unknown commands show up too. Mail text and
      // the answers to AUTH prompts are read elsewhere and do not appear as commands.
      Record(line, tls);
      std::string verb = line.substr(0, line.find(' '));
      for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (verb == "EHLO") {
        if (tls) {
          Say(s, "250-peer.test\r\n250-AUTH PLAIN LOGIN\r\n250 SIZE 1000000");
        } else if (offerTls) {
          // AUTH is left out while TLS is on offer, so a client has to upgrade before it is told
          // that it can sign in.
          Say(s, "250-peer.test\r\n250-STARTTLS\r\n250 SIZE 1000000");
        } else {
          Say(s, "250-peer.test\r\n250-AUTH PLAIN LOGIN\r\n250 SIZE 1000000");
        }
      } else if (verb == "STARTTLS" && !tls && offerTls) {
        Say(s, "220 go ahead");
        // Wraps the same socket by reference; raw is passed along because s may be any stream
        // type.
        boost::asio::ssl::stream<Tcp::socket&> secure(*raw, tls_);
        boost::system::error_code ec;
        secure.handshake(boost::asio::ssl::stream_base::server, ec);
        if (!ec) {
          // A fresh buffer, so bytes that came in the clear behind STARTTLS are not taken for
          // commands given over TLS.
          boost::asio::streambuf secureIn;
          Converse(secure, secureIn, true, raw);
        }
        // Once the handshake was tried the connection cannot go back to plain text, so the outer
        // session ends with the inner one.
        return;
      } else if (verb == "AUTH") {
        Authenticate(s, in, line);
      } else if (verb == "MAIL" || verb == "RSET" || verb == "NOOP") {
        Say(s, "250 ok");
      } else if (verb == "RCPT") {
        Say(s, refuse == Refuse::recipient ? "550 5.1.1 no such mailbox here" : "250 ok");
      } else if (verb == "DATA") {
        Say(s, "354 go on, end with .");
        // Collected without the lock, which would otherwise block Message() for as long as the
        // client takes to send.
        std::string message;
        while (ReadLine(s, in, line) && line != ".") message += line + "\r\n";
        {
          std::lock_guard<std::mutex> lock(mutex_);
          message_ = message;
        }
        Say(s, refuse == Refuse::message ? "554 5.7.1 message refused" : "250 queued");
      } else if (verb == "QUIT") {
        Say(s, "221 bye");
        return;
      } else {
        Say(s, "502 unknown command");
      }
    }
  }

  template <typename Stream>
  void Authenticate(Stream& s, boost::asio::streambuf& in, const std::string& line) {
    // In "AUTH PLAIN abc" the mechanism starts at 5 and the initial response at 6 + 5 = 11. With
    // no second space the mechanism runs to the end of the line and initial stays empty.
    std::string mechanism = line.substr(5, line.find(' ', 5) - 5);
    std::string initial = line.size() > 6 + mechanism.size() ? line.substr(6 + mechanism.size()) : "";
    std::string credentials;
    std::string reply;
    if (mechanism == "PLAIN") {
      if (initial.empty()) {
        Say(s, "334 ");
        if (!ReadLine(s, in, initial)) return;
      }
      // "\0user\0password"
      credentials = Base64Decode(initial).substr(1);
    } else if (mechanism == "LOGIN") {
      // The user name may come along with the command; only the password is then asked for.
      std::string user = initial;
      if (user.empty()) {
        Say(s, "334 VXNlcm5hbWU6");
        if (!ReadLine(s, in, user)) return;
      }
      Say(s, "334 UGFzc3dvcmQ6");
      std::string password;
      if (!ReadLine(s, in, password)) return;
      // Joined with a zero byte so that LOGIN leaves the same form as PLAIN.
      credentials = Base64Decode(user) + '\0' + Base64Decode(password);
    } else {
      Say(s, "504 unknown mechanism");
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      credentials_ = credentials;
    }
    // Whatever was sent is accepted; the test judges it through Credentials().
    Say(s, "235 signed in");
  }

  boost::asio::io_context io_;
  Tcp::acceptor acceptor_;
  boost::asio::ssl::context tls_;
  std::string caFile_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Command> commands_;
  std::string message_;
  std::string credentials_;
};

}  // namespace velmora::test
