// Test main: an offscreen Qt application, the scripted UI and a private TROVELA_HOME for the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/System.h"
#include "core/forms/PaintingStyle.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"

namespace trovela::test {

namespace {
ScriptedUi* g_ui = nullptr;

class ResetUi : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        if (g_ui) g_ui->Reset();
    }
};
}  // namespace

ScriptedUi& TestUi() { return *g_ui; }

}  // namespace trovela::test

int main(int argc, char** argv) {
    trovela::ReadLocalTimeZoneOnce();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TROVELA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    trovela::UsePaintingStyle();  // as the program paints
    auto ui = std::make_unique<trovela::test::ScriptedUi>();
    trovela::test::g_ui = ui.get();
    trovela::SetUiBackend(std::move(ui));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new trovela::test::ResetUi);
    const int status = RUN_ALL_TESTS();
    trovela::test::DropKeptDatabases();
    return status;
}
