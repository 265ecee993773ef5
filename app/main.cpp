// Trovela start-up.
#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include "core/Db.h"
#include "core/DbCreate.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Ui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Trovela");
    trovela::SetUiBackend(trovela::MakeQtUiBackend());

    trovela::TDM1 dm;
    trovela::DM1 = &dm;
    trovela::ConnectionSettings s;
    s.database = QDir(trovela::DataFolder()).filePath("trovela.db");
    QString err;
    if (!trovela::CreateDatabase(s, &err) || !dm.Open(s, &err)) {
        trovela::ShowNotice("Nie można połączyć się z bazą danych\n" + err);
        return 1;
    }
    QMainWindow w;
    w.setWindowTitle("Trovela");
    w.resize(1024, 700);
    w.show();
    const int rc = app.exec();
    trovela::AppClosing = "T";
    dm.Close();
    trovela::DM1 = nullptr;
    return rc;
}
