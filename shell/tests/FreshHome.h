#pragma once
// A TROVELA_HOME of its own for a shell test.
#include <QString>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "shell/Startup.h"

namespace trovela::test {

// A TROVELA_HOME of its own for a test: an empty data and configuration folder; the session
// values of an earlier start are put back to a fresh process's.
class FreshHome {
  public:
    FreshHome() : previous_(qEnvironmentVariable("TROVELA_HOME")) {
        qputenv("TROVELA_HOME", dir_.path().toUtf8());
        AppClosing = "N";
        ConnectionFailed = false;
        ServerDatabase = false;
        DatabaseKind.clear();
        SessionFirmPrefix.clear();
        LastFirmName.clear();
        CurrentFirmRecord = {};
        PasswordHashIterations = 1000;
    }
    ~FreshHome() {
        AppClosing = "N";
        qputenv("TROVELA_HOME", previous_.toUtf8());
    }
    QString Path() const { return dir_.path(); }
    void Write(const QString& key, const QString& value) {
        LMDIni().WriteString("PARAM", key, value);
    }
    QString Read(const QString& key) { return LMDIni().ReadString("PARAM", key, "<none>"); }

  private:
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace trovela::test
