/*
 * Runs small SMTP and HTTP conversations over a loopback socket, so that a test can look at what
 * its client sent. The base constructor opens the listening socket, Start launches the thread, and
 * Run hands each accepted connection to the derived Serve, which reads through buffer_ and answers
 * with SendAll. Only the server thread touches buffer_, while the lists of mails and requests are
 * shared with the test and go under mutex_. Waits for input are short polls that look at stop_ and
 * deadline_, so Stop can end a read that the client never completes.
 */
#include "core/tests/LocalServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace trovela::test {

namespace {
constexpr int kSliceMs = 20;  // how often a waiting server looks at its stop flag
}

// A failure here leaves an idle object: listenFd_ is -1, port_ is 0 and Start launches nothing.
LocalServer::LocalServer(std::chrono::milliseconds lifetime)
    : deadline_(std::chrono::steady_clock::now() + lifetime) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return;
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname then reads the choice back into
    // addr. As listen succeeds before the constructor returns, a client may connect before the
    // thread runs: its connection waits in the backlog.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
}

LocalServer::~LocalServer() {
    Stop();
    if (listenFd_ >= 0) ::close(listenFd_);
}

// The thread calls the virtual Serve, so it can't be started in the base constructor, where the
// derived part doesn't exist yet.
void LocalServer::Start() {
    if (listenFd_ >= 0) thread_ = std::thread([this] { Run(); });
}

// May be called twice: a derived destructor stops the thread while its own members still exist,
// and the base destructor then finds nothing left to join. The listening socket is closed only
// after the join, because Run polls it.
void LocalServer::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void LocalServer::Run() {
    while (!stop_ && std::chrono::steady_clock::now() < deadline_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, kSliceMs) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Bytes left over from the previous client would otherwise be read as the start of this
        // one's.
        buffer_.clear();
        Serve(fd);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

// True also when the peer has closed, since poll reports that as an event; the recv that follows
// then returns 0 or an error.
bool LocalServer::WaitReadable(int fd) {
    while (!stop_ && std::chrono::steady_clock::now() < deadline_) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, kSliceMs);
        if (r > 0) return true;
        // A signal that interrupts poll says nothing about the connection, so the wait goes on.
        if (r < 0 && errno != EINTR) return false;
    }
    return false;
}

bool LocalServer::FillBuffer(int fd) {
    if (!WaitReadable(fd)) return false;
    char chunk[8192];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, n);
    return true;
}

// One recv may bring half a line or several. With "NOOP\r\nQUIT\r\n" in the buffer, the first call
// gives "NOOP" and leaves "QUIT\r\n" for the next, which needs no socket read.
bool LocalServer::ReadLine(int fd, QByteArray* line) {
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end >= 0) {
            *line = buffer_.left(end);
            if (line->endsWith('\r')) line->chop(1);
            buffer_.remove(0, end + 1);
            return true;
        }
        if (!FillBuffer(fd)) return false;
    }
}

// Counts from what buffer_ already holds, since the recv that brought the headers may have brought
// part of the body too.
bool LocalServer::ReadBytes(int fd, qsizetype n, QByteArray* out) {
    while (buffer_.size() < n)
        if (!FillBuffer(fd)) return false;
    *out = buffer_.left(n);
    buffer_.remove(0, n);
    return true;
}

bool LocalServer::SendAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL makes writing to a
        // closed connection an error return instead of a SIGPIPE that could end the test program.
        const ssize_t n =
            ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

void LocalServer::WaitForPeerToClose(int fd) {
    char chunk[4096];
    while (WaitReadable(fd))
        if (::recv(fd, chunk, sizeof chunk, 0) <= 0) return;
}

// ---------------------------------------------------------------------------------------------
// SMTP

LocalSmtpServer::LocalSmtpServer(Script script, std::chrono::milliseconds lifetime)
    : LocalServer(lifetime), script_(std::move(script)) {
    Start();
}

LocalSmtpServer::~LocalSmtpServer() { Stop(); }

std::vector<ReceivedMail> LocalSmtpServer::Mails() {
    std::lock_guard lock(mutex_);
    return mails_;
}

namespace {
QByteArray Between(const QByteArray& s, char open, char close) {
    const qsizetype a = s.indexOf(open), b = s.indexOf(close, a + 1);
    return a < 0 || b < 0 ? QByteArray() : s.mid(a + 1, b - a - 1);
}
}  // namespace

void LocalSmtpServer::Serve(int fd) {
    auto reply = [&](const QByteArray& text) { return SendAll(fd, text + "\r\n"); };
    auto refused = [&](const QByteArray& verb) {
        return !script_.rejectVerb.isEmpty() && script_.rejectVerb == verb;
    };
    if (script_.silent) {
        WaitForPeerToClose(fd);
        return;
    }
    if (!reply("220 localhost ESMTP test server")) return;
    ReceivedMail mail;
    QByteArray line;
    while (ReadLine(fd, &line)) {
        const QByteArray verb = line.split(' ').value(0).toUpper();
        if (verb == "EHLO") {
            // A hyphen after the code announces a further line and a blank marks the last one, so
            // the 8BITMIME line has to stay at the end.
            if (script_.offerAuth)
                reply("250-localhost\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME");
            else
                reply("250-localhost\r\n250 8BITMIME");
        } else if (verb == "HELO") {
            reply("250 localhost");
        } else if (verb == "AUTH") {
            const QList<QByteArray> words = line.split(' ');
            const QByteArray mech = words.value(1).toUpper();
            if (mech == "PLAIN") {
                QByteArray response = words.value(2);
                if (response.isEmpty() && (!reply("334 ") || !ReadLine(fd, &response))) return;
                // The decoded response holds three fields parted by zero bytes: "\0jan\0abc"
                // splits into "", "jan" and "abc". Whatever the client sends is accepted, so a
                // test checks the recorded values itself.
                const QList<QByteArray> p = QByteArray::fromBase64(response).split('\0');
                mail.authUser = p.value(1);
                mail.authPassword = p.value(2);
                reply("235 2.7.0 Authentication successful");
            } else if (mech == "LOGIN") {
                QByteArray u = words.value(2), pw;
                if (u.isEmpty() && (!reply("334 VXNlcm5hbWU6") || !ReadLine(fd, &u))) return;
                if (!reply("334 UGFzc3dvcmQ6") || !ReadLine(fd, &pw)) return;
                mail.authUser = QByteArray::fromBase64(u);
                mail.authPassword = QByteArray::fromBase64(pw);
                reply("235 2.7.0 Authentication successful");
            } else {
                reply("504 5.5.4 Unrecognized authentication type");
            }
        } else if (verb == "MAIL") {
            if (refused("MAIL")) {
                reply(script_.rejectReply);
                continue;
            }
            mail.mailFrom = Between(line, '<', '>');
            // The log-in fields stay, because one log-in covers the later messages of the same
            // connection.
            mail.rcptTo.clear();
            reply("250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            if (refused("RCPT")) {
                reply(script_.rejectReply);
                continue;
            }
            mail.rcptTo << Between(line, '<', '>');
            reply("250 2.1.5 Ok");
        } else if (verb == "DATA") {
            if (refused("DATA")) {
                reply(script_.rejectReply);
                continue;
            }
            if (!reply("354 End data with <CR><LF>.<CR><LF>")) return;
            QByteArray data, l;
            for (;;) {
                if (!ReadLine(fd, &l)) return;
                if (l == ".") break;
                // The client doubles a dot at the start of a line so that it can't be taken for
                // the end of the message: "..x" arrives for ".x".
                if (l.startsWith('.')) l.remove(0, 1);
                data += l + "\r\n";
            }
            // The client learns of this refusal only after sending the whole message, and nothing
            // is recorded.
            if (refused(".")) {
                reply(script_.rejectReply);
                continue;
            }
            mail.data = data;
            {
                // Recorded before the 250 goes out, so a client that has seen its mail accepted
                // finds it in Mails() at once.
                std::lock_guard lock(mutex_);
                mails_.push_back(mail);
            }
            reply("250 2.0.0 Ok: queued");
        } else if (verb == "RSET") {
            mail = ReceivedMail{};
            reply("250 2.0.0 Ok");
        } else if (verb == "NOOP") {
            reply("250 2.0.0 Ok");
        } else if (verb == "QUIT") {
            reply("221 2.0.0 Bye");
            return;
        } else {
            reply("502 5.5.2 Command not recognized");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// HTTP

LocalHttpServer::LocalHttpServer(Handler handler, std::chrono::milliseconds lifetime)
    : LocalServer(lifetime), handler_(std::move(handler)) {
    Start();
}

LocalHttpServer::~LocalHttpServer() { Stop(); }

QString LocalHttpServer::Url(const QString& path) const {
    return QString("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

std::vector<HttpRequest> LocalHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::Serve(int fd) {
    HttpRequest request;
    QByteArray line;
    if (!ReadLine(fd, &line)) return;
    const QList<QByteArray> start = line.split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    while (ReadLine(fd, &line) && !line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    // A client that sent this header may hold the body back until the interim reply, so the reply
    // has to go out before ReadBytes waits for that body.
    if (request.headers.value("expect").toLower() == "100-continue")
        SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    // A missing or unreadable length counts as 0, and the body stays empty.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (length > 0 && !ReadBytes(fd, length, &request.body)) return;
    {
        // The lock ends before the handler runs, so the handler may call Requests() itself and
        // finds the current request in it.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }

    const HttpReply r = handler_(request);
    if (r.silent) {
        WaitForPeerToClose(fd);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " " + r.reason + "\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n";
    if (r.chunked) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // Chunk sizes are hexadecimal: a body of 2500 bytes goes out as chunks of 3e8, 3e8 and
        // 1f4. The zero chunk ends the body, and is all that is sent for an empty one.
        for (qsizetype i = 0; i < r.body.size(); i += 1000) {
            const QByteArray chunk = r.body.mid(i, 1000);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        out += "0\r\n\r\n";
    } else {
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body;
    }
    SendAll(fd, out);
}

}  // namespace trovela::test
