#pragma once
// A printout test's session on each engine: the firm's tables it names, the stock session and its
// control, the preview that answers at once and prints the sample firm; the settings cleared after.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"

namespace trovela::test {

class PrintoutTest : public EngineTest {
  protected:
    // The session on the tables; the test is skipped or has failed when it could not be made.
    void SetUpPrintouts(std::initializer_list<const char*> tables) {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables(tables);
        if (HasFatalFailure()) return;
        ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
        TFPreview& p = EnsureFPreview();
        p.Firm = SampleFirm();
        p.FirmLoaded = true;
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    QTemporaryDir dir_;
};

}  // namespace trovela::test
