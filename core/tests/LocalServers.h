#pragma once
// Tiny SMTP and HTTP servers for the tests of the mail and HTTP clients. Each listens on
// 127.0.0.1 on a port of the system's choosing, serves one connection at a time in a background
// thread of the test program, records what it received, and stops by itself when its lifetime is
// over or when it is destroyed, whichever comes first.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trovela::test {

// The listening socket, the thread and the bounded, stoppable socket I/O both servers share.
class LocalServer {
  public:
    virtual ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;
    // 0 when the server could not listen.
    int Port() const { return port_; }

  protected:
    explicit LocalServer(std::chrono::milliseconds lifetime);
    // Starts the thread; derived constructors call it last.
    void Start();
    // Stops and joins the thread; derived destructors call it first.
    void Stop();
    virtual void Serve(int fd) = 0;

    // Reading and writing on the accepted connection; false when the peer closed it, the server is
    // stopping or its lifetime is over.
    bool ReadLine(int fd, QByteArray* line);  // without the line end
    bool ReadBytes(int fd, qsizetype n, QByteArray* out);
    bool SendAll(int fd, const QByteArray& data);
    // Keeps the connection open without answering until the peer gives up or the server stops.
    void WaitForPeerToClose(int fd);

    std::mutex mutex_;  // guards what derived servers record

  private:
    bool WaitReadable(int fd);
    bool FillBuffer(int fd);
    void Run();

    int listenFd_ = -1;
    int port_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    QByteArray buffer_;  // bytes read past the last line of the current connection
};

// One message as the SMTP server received it.
struct ReceivedMail {
    QByteArray mailFrom;       // the address inside MAIL FROM:<...>
    QList<QByteArray> rcptTo;  // the addresses inside RCPT TO:<...>
    QByteArray data;           // the message after DATA, dot-stuffing undone, line ends CRLF
    QByteArray authUser, authPassword;  // from AUTH PLAIN or AUTH LOGIN, when the client logged in
};

// How the SMTP server behaves.
struct SmtpScript {
    // A command verb ("MAIL", "RCPT", "DATA", or "." for the end of the message) answered with
    // rejectReply instead of accepting it.
    QByteArray rejectVerb;
    QByteArray rejectReply = "550 5.7.1 Message refused by the test server";
    bool offerAuth = true;  // EHLO lists AUTH PLAIN LOGIN
    bool silent = false;    // accept the connection, never greet
};

class LocalSmtpServer final : public LocalServer {
  public:
    using Script = SmtpScript;
    explicit LocalSmtpServer(Script script = {},
                             std::chrono::milliseconds lifetime = std::chrono::seconds(20));
    ~LocalSmtpServer() override;
    std::vector<ReceivedMail> Mails();

  private:
    void Serve(int fd) override;
    Script script_;
    std::vector<ReceivedMail> mails_;
};

struct HttpRequest {
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct HttpReply {
    int status = 200;
    QByteArray reason = "OK";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool chunked = false;  // send the body chunked, without a Content-Length
    bool silent = false;   // read the request, then never answer
};

class LocalHttpServer final : public LocalServer {
  public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    explicit LocalHttpServer(Handler handler,
                             std::chrono::milliseconds lifetime = std::chrono::seconds(20));
    ~LocalHttpServer() override;
    // "http://127.0.0.1:<port>" + path.
    QString Url(const QString& path) const;
    std::vector<HttpRequest> Requests();

  private:
    void Serve(int fd) override;
    Handler handler_;
    std::vector<HttpRequest> requests_;
};

}  // namespace trovela::test
