// The helper's window: its stored form, the starter timer, the close refused while the work
// runs, the window painting while a help command runs, and the program start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/Streaming.h"
#include "controls/Host.h"
#include "EnlisterMain.h"
#include "GVTestBase.h"
#include "HelperPrefix.h"

using namespace enlister;
using namespace helpertest;

namespace {

// A control on the form that, once armed, tries to close the form in each paint and notes
// what it found.
class TPaintProbe : public TCustomControl {
public:
  TMainForm* Form = nullptr;
  bool Armed = false;
  std::vector<std::string> Notes;

protected:
  void Paint() override {
    if (!Armed) return;
    Form->Close();
    Notes.push_back(std::string("busy=") + (Form->Busy() ? "1" : "0") + " visible=" + (Form->Visible() ? "1" : "0") +
                    " closed=" + (Form->Closed() ? "1" : "0"));
  }
};

class HelperForm : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    BuildProducts(Prefix);
    ResetEnvironment();
    Host = HeadlessHost();
    OldCast = SetBroadcastHook([this](UINT, WPARAM, LPARAM) { ++Broadcasts; });
    Form = New<TMainForm>(nullptr);
  }
  void TearDown() override {
    Form->Free();
    SetBroadcastHook(OldCast);
    ResetEnvironment();
    TGVTest::TearDown();
  }

  TTempPrefix Prefix;
  THeadlessHost* Host = nullptr;
  TMainForm* Form = nullptr;
  TBroadcastHook OldCast;
  int Broadcasts = 0;
};

}  // namespace

TEST_F(HelperForm, StoredFormValues) {
  EXPECT_EQ(Form->Name(), "MainForm");
  EXPECT_EQ(Form->Left(), 510);
  EXPECT_EQ(Form->Top(), 403);
  EXPECT_EQ(Form->BorderStyle(), bsDialog);
  EXPECT_EQ(Form->Caption(), "Registering components");
  EXPECT_EQ(Form->ClientWidth(), 306);
  EXPECT_EQ(Form->ClientHeight(), 81);
  EXPECT_EQ(Form->Color(), clBtnFace);
  EXPECT_EQ(Form->Font()->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(Form->Font()->Color(), clWindowText);
  EXPECT_EQ(Form->Font()->Height(), -11);
  EXPECT_EQ(Form->Font()->Name(), "MS Sans Serif");
  EXPECT_TRUE(Form->Font()->Style().Empty());
  EXPECT_FALSE(Form->OldCreateOrder());
  EXPECT_EQ(Form->Position(), poScreenCenter);
  EXPECT_EQ(Form->OnCloseQuery.HandlerName(), "FormCloseQuery");
  EXPECT_EQ(Form->PixelsPerInch(), 96);
  EXPECT_EQ(Form->TextHeight(), 13);

  TLabel* label = Form->RegisteringLabel();
  EXPECT_EQ(label->Name(), "RegisteringLabel");
  EXPECT_EQ(label->Parent(), Form);
  EXPECT_EQ(label->Left(), 91);
  EXPECT_EQ(label->Top(), 34);
  EXPECT_EQ(label->Caption(), "Registering components...");
  EXPECT_EQ(label->Font()->Name(), "MS Sans Serif");  // the form's font

  EXPECT_EQ(Form->Starter()->Name(), "Starter");
  EXPECT_EQ(Form->Starter()->Interval(), 100u);
  EXPECT_TRUE(Form->Starter()->Enabled());
  EXPECT_EQ(Form->Starter()->OnTimer.HandlerName(), "StarterTimer");

  TXMLDocument* xml = Form->XMLDocument();
  EXPECT_EQ(xml->Name(), "XMLDocument");
  EXPECT_EQ(xml->Options(), TXMLDocOptions({doNodeAutoCreate, doNodeAutoIndent, doAttrNull, doAutoPrefix, doNamespaceDecl}));
  EXPECT_EQ(xml->ParseOptions(), TParseOptions({poPreserveWhiteSpace}));
  EXPECT_EQ(xml->DOMVendorDesc(), "MSXML");
  EXPECT_EQ(Form->ComponentCount(), 3);
  // Written back, the form file is the stored one, but for the label's size: it fits its
  // caption in the font the host measures with.
  std::string text = FormText;
  const std::string size = "Width = 123\n    Height = 13\n";
  ASSERT_NE(text.find(size), std::string::npos);
  text.replace(text.find(size), size.size(),
               "Width = " + std::to_string(label->Width()) + "\n    Height = " + std::to_string(label->Height()) + "\n");
  EXPECT_EQ(WriteComponentText(Form), text);
}

// The work starts 100 ms after the window runs, once; the form then closes.
TEST_F(HelperForm, StarterTimerRunsTheWorkOnce) {
  Form->SetParameters({"install", "C:\\setup\\setup.ini"});
  Form->Show();
  Host->Advance(99);
  EXPECT_FALSE(Prefix.Exists(kHelpLog));
  EXPECT_TRUE(Form->Visible());
  Host->Advance(1);
  EXPECT_EQ(Prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\nD2007 on drive_c/setup/help tools\n");
  EXPECT_FALSE(Form->Starter()->Enabled());
  EXPECT_TRUE(Form->Closed());
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Form->ExitCode(), 0);
  Host->Advance(1000);
  EXPECT_EQ(Prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\nD2007 on drive_c/setup/help tools\n");
  EXPECT_EQ(Broadcasts, 1);
}

// While a help command runs the window keeps painting; a close asked for meanwhile is
// refused, and the form closes once the work is done.
TEST_F(HelperForm, PaintsDuringAHelpCommandAndRefusesToCloseWhileBusy) {
  auto* probe = New<TPaintProbe>(Form);
  probe->Form = Form;
  probe->SetBounds(0, 0, 20, 10);
  probe->SetParent(Form);
  Form->SetParameters({"install", "C:\\setup\\setup.ini"});
  Form->Show();
  Host->ProcessMessages();
  probe->Armed = true;
  bool canClose = false;
  Form->FormCloseQuery(Form, canClose);
  EXPECT_TRUE(canClose);

  probe->Invalidate();
  Form->ProcessCommandLine();
  EXPECT_EQ(probe->Notes, std::vector<std::string>{"busy=1 visible=1 closed=0"});
  EXPECT_EQ(Prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\nD2007 on drive_c/setup/help tools\n");
  EXPECT_TRUE(Form->Closed());
  EXPECT_FALSE(Form->Visible());
}

// The program: the application's title and task bar setting, the form as its main form, the
// message loop until the form closes; the main form is forgotten when it goes.
TEST_F(HelperForm, ProgramStartRunsTheFormOnTheMessageLoop) {
  EXPECT_EQ(RunEnlister({"UNREG", "C:\\setup\\packages.xml"}), 0);
  EXPECT_EQ(Application()->Title(), "Registering components");
  EXPECT_TRUE(Application()->MainFormOnTaskBar());
  EXPECT_EQ(Application()->MainForm(), nullptr);
  EXPECT_EQ(Prefix.Read("user.reg").find("Bin\\\\PKG100.BPL"), std::string::npos);
  EXPECT_NE(Prefix.Read("user.reg").find("MYPKG100.BPL"), std::string::npos);
  EXPECT_EQ(RunEnlister({"unreg", "C:\\setup\\missing.xml"}), 1);  // a list that is not there ends the run
  EXPECT_EQ(Application()->MainForm(), nullptr);
}
