#pragma once
// The byte link to a fiscal printer. The drivers speak their protocols above it; the serial
// link runs over QSerialPort and waits for replies in short steps of the event loop, so the
// window keeps working while the printer answers.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QSerialPort;

namespace trovela {

class TFiscalTransport {
  public:
    virtual ~TFiscalTransport() = default;
    virtual bool Open(const QString& portName, QString* error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Writes the bytes and collects what arrives until complete(collected) holds or timeoutMs
    // passes; answers what was collected.
    virtual QByteArray Exchange(const QByteArray& bytes,
                                const std::function<bool(const QByteArray&)>& complete,
                                int timeoutMs) = 0;
};

// 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS off.
class TSerialTransport : public TFiscalTransport {
  public:
    TSerialTransport();
    ~TSerialTransport() override;
    bool Open(const QString& portName, QString* error) override;
    void Close() override;
    bool IsOpen() const override;
    QByteArray Exchange(const QByteArray& bytes,
                        const std::function<bool(const QByteArray&)>& complete,
                        int timeoutMs) override;

  private:
    std::unique_ptr<QSerialPort> port_;
};

// Lets the event loop run for about ms milliseconds (the pauses between receipt lines).
void PauseInEventLoop(int ms);

// The device of the printer port number of the settings: "COMn" on Windows, elsewhere the n-th
// serial device, or with usb the n-th USB serial adapter (ttyUSB, else ttyACM when only that
// one is there).
QString SerialPortName(int portNumber, bool usb = false);
// The device of the port setting (DF): a number 1..20 as above, or a device path typed in the
// settings ("/dev/ttyUSB0", "/dev/ttyACM1", "COM21") as it is; empty when the printer is not
// connected ("0", empty, anything else).
QString FiscalPortDevice(const QString& port, bool usb);

}  // namespace trovela
