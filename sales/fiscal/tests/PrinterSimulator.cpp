#include "sales/fiscal/tests/PrinterSimulator.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "sales/fiscal/TFDF.h"

namespace trovela::test {

namespace {
constexpr char Esc = 0x1B;
}

TPrinterSimulator::TPrinterSimulator() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    portName_ = QString::fromLocal8Bit(name);
    thread_ = std::thread([this] { Run(); });
}

TPrinterSimulator::~TPrinterSimulator() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

void TPrinterSimulator::FailOn(Fault fault, const QByteArray& bodyPrefix) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    faultPrefix_ = bodyPrefix;
}

QList<QByteArray> TPrinterSimulator::Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
}

void TPrinterSimulator::ClearBodies() {
    std::lock_guard lock(mutex_);
    bodies_.clear();
}

void TPrinterSimulator::Answer(const QByteArray& bytes) {
    if (write(master_, bytes.constData(), size_t(bytes.size())) < 0) return;
}

void TPrinterSimulator::Run() {
    QByteArray buffer;
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
        char chunk[512];
        const ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0) continue;
        buffer.append(chunk, n);
        Handle(buffer);
    }
}

void TPrinterSimulator::Handle(QByteArray& buffer) {
    const QByteArray end = QByteArray(1, Esc) + '\\';
    while (!buffer.isEmpty()) {
        const char c = buffer.at(0);
        if (c == 0x10) {  // on-line
            Answer(QByteArray(1, 0x04));
            buffer.remove(0, 1);
            continue;
        }
        if (c == 0x05) {  // fiscal mode, no transaction open
            Answer(QByteArray(1, 0x08));
            buffer.remove(0, 1);
            continue;
        }
        if (c != Esc) {
            buffer.remove(0, 1);
            continue;
        }
        if (buffer.size() < 2) return;
        const int stop = buffer.indexOf(end, 2);
        if (stop < 0) return;
        const QByteArray inner = buffer.mid(2, stop - 2);
        buffer.remove(0, stop + 2);
        const QByteArray body = inner.chopped(2);
        if (inner.size() < 2 || FrameChecksum(body) != inner.right(2)) {
            ++badChecksums_;
            Answer(QByteArray(1, Esc) + "P1#E1" + end);
            continue;
        }
        Fault fault = Fault::None;
        {
            std::lock_guard lock(mutex_);
            bodies_ << body;
            if (fault_ != Fault::None && body.startsWith(faultPrefix_)) {
                fault = fault_;
                fault_ = Fault::None;
            }
        }
        switch (fault) {
            case Fault::NoAnswer:
                break;
            case Fault::PaperOut:
                Answer(QByteArray(1, Esc) + "P1#E3" + end);
                break;
            case Fault::WrongVatTable:
                Answer(QByteArray(1, Esc) + "P1#E17" + end);
                break;
            case Fault::None:
                Answer(QByteArray(1, Esc) + "P" + (body == "22#s" ? InfoReply : "0#Z") + end);
                break;
        }
    }
}

}  // namespace trovela::test
