/*
 * Tests that write a component tree to text and read it back: what the writer emits, how the
 * reader rebuilds objects, references and named event handlers, which errors it reports, and how
 * files behave. The Streaming fixture builds an outside module, DataModule1, owning Source1, and
 * hands the reader a finder that resolves only that one dotted name. Read passes this finder to
 * ReadComponentText and casts the root to TTestForm. MakeForm builds a form whose exact written
 * text is FormText, so the write test, the round-trip test and the file test all check against the
 * same form.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "GVTestBase.h"
#include "StreamTestClasses.h"

using namespace vcl;
using namespace streamtest;

namespace {

class Streaming : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    // The reader finds classes by the name after the colon, so the test classes must be registered
    // before any text is read; an unregistered name raises "Class ... not found".
    RegisterStreamTestClasses();
    // Log is shared by all the test classes; clearing it here lets a test compare the whole log
    // against only its own entries.
    Log().clear();
    FModule = New<TComponent>(nullptr);
    FModule->SetName("DataModule1");
    // Source1 is owned by the module, so the bad-input test can expect the module's ComponentCount
    // to stay at exactly 1.
    FExternal = New<TGadget>(FModule);
    FExternal->SetName("Source1");
  }
  void TearDown() override {
    FModule->Free();
    TGVTest::TearDown();
  }

  // SameText makes the match case-insensitive, so "datamodule1.source1" also resolves; any other
  // name gives null, which the reader reports as an unresolved reference or an invalid value.
  TComponent* Lookup(const std::string& Name) { return SameText(Name, "DataModule1.Source1") ? FExternal : nullptr; }
  // The callback captures this, so it must not be used after the fixture is gone.
  TFindGlobalComponent Finder() {
    return [this](const std::string& Name) { return Lookup(Name); };
  }
  TTestForm* Read(const std::string& Text) {
    // The root gets no owner here; dynamic_cast yields null when the text's root is not a
    // TTestForm, which is why callers assert the result before using it.
    return dynamic_cast<TTestForm*>(ReadComponentText(Text, nullptr, Finder()));
  }

  TComponent* FModule = nullptr;
  TGadget* FExternal = nullptr;
};

// A form with a nested component, a font, a set, a collection, references up, down, to the
// root and out of the file, and events.
TTestForm* MakeForm(TComponent* External) {
  TTestForm* form = New<TTestForm>(nullptr);
  form->SetName("Form1");
  // Exercises quote doubling, embedded double quotes, CR LF and non-ASCII bytes; FormText shows
  // them written as '', #13#10 and #-codes outside the quotes.
  form->SetCaption("It's a \"demo\"\r\nline \xC3\xA9\xE2\x82\xAC");
  form->SetRatio(1.5);
  form->SetStart(45000.25);
  // FormText contains "Styles = []", so an empty set is written as differing from this property's
  // default.
  form->SetStyles({});
  form->Font()->SetName("Arial");
  form->Font()->SetSize(10);
  form->Font()->SetStyle({stBold, stUnderline});
  form->Font()->SetColor(clRed);
  TTestItem* room = form->Items()->Add();
  room->SetName("Room");
  room->SetColor(clRed);
  form->Items()->Add()->SetImageIndex(3);
  // Password never appears in FormText, and after a round trip it reads back empty.
  form->Password = "secret";
  TWidget* panel = New<TWidget>(form);
  panel->SetName("Panel1");
  panel->SetEnabled(false);
  // "Width = 0" is written for Panel1, so zero is not the widget's default width.
  panel->SetWidth(0);
  panel->SetAlign(alClient);
  // Detail is written only because Panel1's Align is alClient; the stored-rules test shows it
  // dropped otherwise.
  panel->SetDetail("d");
  TWidget* button = New<TWidget>(panel);
  button->SetName("Button1");
  // No name matches this colour, so it is written as the decimal 1193046.
  button->SetColor(0x123456);
  // References are written as paths from the root: Panel1's child Button1 becomes Panel1.Button1,
  // and the root itself becomes Form1.
  panel->SetBuddy(button);
  button->SetBuddy(panel);
  button->SetLink(form);
  form->SetBuddy(button);
  // A component outside the form is written with its owner's name, as DataModule1.Source1.
  form->SetLink(External);
  // The second argument is the handler name that gets written; FormText shows OnClick = PanelClick
  // for Panel1.
  panel->OnClick = TNotifyEvent([form](TObject* s) { form->PanelClick(s); }, "PanelClick");
  form->OnKey = TKeyEvent([form](TObject* s, int& k) { form->KeyPress(s, k); }, "KeyPress");
  button->OnClick = [](TObject*) {};                                  // no name: not stored
  form->OnClick = TNotifyEvent([](TObject*) {}, "NotAMethodOfTheForm");  // not the root's: not stored
  return form;
}

// The exact text expected for MakeForm: two spaces of indent per level, properties before child
// objects, collections as < item ... end>. Each widget also gets Font.Name = 'Tahoma' and Items =
// <> although MakeForm sets neither.
const char* const FormText =
    "object Form1: TTestForm\n"
    "  Caption = 'It''s a \"demo\"'#13#10'line '#233#8364\n"
    "  Ratio = 1.5\n"
    "  Start = 45000.25\n"
    "  Styles = []\n"
    "  Font.Color = clRed\n"
    "  Font.Name = 'Arial'\n"
    "  Font.Size = 10\n"
    "  Font.Style = [stBold, stUnderline]\n"
    "  Items = <\n"
    "    item\n"
    "      Color = clRed\n"
    "      Name = 'Room'\n"
    "    end\n"
    "    item\n"
    "      ImageIndex = 3\n"
    "    end>\n"
    "  Buddy = Panel1.Button1\n"
    "  Link = DataModule1.Source1\n"
    "  OnKey = KeyPress\n"
    "  object Panel1: TWidget\n"
    "    Enabled = False\n"
    "    Width = 0\n"
    "    Align = alClient\n"
    "    Font.Name = 'Tahoma'\n"
    "    Items = <>\n"
    "    Buddy = Panel1.Button1\n"
    "    Detail = 'd'\n"
    "    OnClick = PanelClick\n"
    "    object Button1: TWidget\n"
    "      Color = 1193046\n"
    "      Font.Name = 'Tahoma'\n"
    "      Items = <>\n"
    "      Buddy = Panel1\n"
    "      Link = Form1\n"
    "    end\n"
    "  end\n"
    "end\n";

}  // namespace

TEST_F(Streaming, WritesOnlyWhatDiffersFromItsDefault) {
  TTestForm* form = MakeForm(FExternal);
  // The whole text is compared, so any change to property order, indentation or default rules
  // breaks this test.
  EXPECT_EQ(WriteComponentText(form), FormText);
  form->Free();
}

TEST_F(Streaming, RoundTripsToTheSameValues) {
  TTestForm* form = MakeForm(FExternal);
  std::string text = WriteComponentText(form);
  // The source form is freed before reading, so the reader has to rebuild every reference from
  // names alone.
  form->Free();

  TTestForm* read = Read(text);
  ASSERT_NE(read, nullptr);
  // Writing the read form again must give the same text, which covers every written property at
  // once.
  EXPECT_EQ(WriteComponentText(read), text);
  EXPECT_EQ(read->Caption(), "It's a \"demo\"\r\nline \xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(read->Font()->Style(), (TStyles{stBold, stUnderline}));
  EXPECT_EQ(read->Styles(), TStyles{});
  EXPECT_EQ(read->Password, "");
  ASSERT_EQ(read->Items()->Count(), 2);
  EXPECT_EQ(read->Items()->Items(0)->Name(), "Room");
  EXPECT_EQ(read->Items()->Items(1)->ImageIndex(), 3);
  auto* panel = dynamic_cast<TWidget*>(read->FindComponent("Panel1"));
  ASSERT_NE(panel, nullptr);
  auto* button = dynamic_cast<TWidget*>(panel->FindComponent("Button1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(panel->Buddy(), button);
  EXPECT_EQ(button->Buddy(), panel);
  EXPECT_EQ(button->Link(), read);
  EXPECT_EQ(read->Buddy(), button);
  EXPECT_EQ(read->Link(), FExternal);
  // The unnamed handler was never written, so nothing is restored for it.
  EXPECT_FALSE(button->OnClick.Assigned());

  // Cleared so that only the handler calls below show up in the log.
  Log().clear();
  panel->OnClick(panel);
  int key = 13;
  // KeyPress is expected to change the key from 13 to 0 and to add nothing to the log.
  read->OnKey(read, key);
  EXPECT_EQ(Log(), std::vector<std::string>{"PanelClick"});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(read->OnKey.HandlerName(), "KeyPress");
  read->Free();
}

TEST_F(Streaming, StringsOfAnyBytesRoundTrip) {
  std::string tricky;
  // Every byte value 0 to 255, followed by a complete multibyte sequence and then one that is cut
  // short.
  for (int i = 0; i < 256; ++i) tricky += static_cast<char>(i);
  tricky += "\xE2\x82\xAC\xE2\x82";  // a valid sequence, then a cut one
  std::string longText(150, 'x');
  // A lone quote and the literal text "#13" must come back as they were, not as an escape or a
  // character code.
  for (const std::string& value : {tricky, longText, std::string("'"), std::string("#13")}) {
    TTestForm* form = New<TTestForm>(nullptr);
    form->SetName("Form1");
    form->SetCaption(value);
    std::string text = WriteComponentText(form);
    form->Free();
    TTestForm* read = Read(text);
    // On failure the written text is printed so the bad escaping can be seen.
    EXPECT_EQ(read->Caption(), value) << text;
    read->Free();
  }
  TTestForm* form = New<TTestForm>(nullptr);
  form->SetCaption(longText);
  // Long strings go on as '+'-joined lines below the property.
  EXPECT_NE(WriteComponentText(form).find("Caption =\n    'xxx"), std::string::npos);
  EXPECT_NE(WriteComponentText(form).find("' +\n    'x"), std::string::npos);
  form->Free();
}

TEST_F(Streaming, ReadsTheTextFormsTheClassLibraryWrites) {
  // Input the writer never produces: 'a' + 'b'#$41'c'#10 gives "ab", then #$41 as "A", "c" and
  // #10, so "abAc\n"; $10 is 16; 1.5E2 with a trailing d is 150; an integer is accepted for a
  // float; names, booleans and references match without regard to case.
  TTestForm* form = Read(
      "object Form1: TTestForm\n"
      "  Caption = \n"
      "    'a' +\n"
      "    'b'#$41'c'#10\n"
      "  Width = $10\n"
      "  Color = -2\n"
      "  Ratio = 2\n"
      "  Start = 1.5E2d\n"
      "  enabled = false\n"
      "  Link = datamodule1.source1\n"
      "end");
  EXPECT_EQ(form->Caption(), "abAc\n");
  EXPECT_EQ(form->Width(), 16);
  EXPECT_EQ(form->Color(), -2);
  EXPECT_EQ(form->Ratio(), 2.0);
  EXPECT_EQ(form->Start(), 150.0);
  EXPECT_FALSE(form->Enabled());
  EXPECT_EQ(form->Link(), FExternal);
  form->Free();
}

TEST_F(Streaming, LoadsInFileOrderThenFixesReferencesThenCallsLoaded) {
  TTestForm* form = Read(
      "object Form1: TTestForm\n"
      "  Buddy = Panel1\n"
      "  Width = 5\n"
      "  Caption = 'x'\n"
      "  object Panel1: TWidget\n"
      "    Buddy = Form1\n"
      "    Align = alTop\n"
      "  end\n"
      "  object Panel2: TWidget\n"
      "    Enabled = False\n"
      "  end\n"
      "end\n");
  // Plain properties are set in file order, even across nested objects; references are assigned
  // after all of them, and each Loaded runs last, when its buddy is already set.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Form1.Width=5", "Form1.Caption=x", "Panel1.Align=1", "Panel2.Enabled=False",
                       "Form1.Buddy=Panel1", "Panel1.Buddy=Form1",
                       "Form1.Loaded buddy=Panel1", "Panel1.Loaded buddy=Form1", "Panel2.Loaded"}));
  // The reading and loading flags must be cleared on the root and on both children.
  for (TComponent* c : {static_cast<TComponent*>(form), form->Components(0), form->Components(1)}) {
    EXPECT_FALSE(c->ComponentState().Contains(csLoading));
    EXPECT_FALSE(c->ComponentState().Contains(csReading));
  }
  form->Free();
}

TEST_F(Streaming, ReadsIntoAnExistingRoot) {
  TTestForm* form = New<TTestForm>(nullptr);
  // The root's name comes from the text; P is created as a child of the existing form.
  ReadComponentTextInto(form, "object Form1: TTestForm\n  Width = 7\n  object P: TWidget\n  end\nend\n");
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Width(), 7);
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
  // A failure frees what the reader made and leaves the root out of the loading state.
  EXPECT_THROW(ReadComponentTextInto(form, "object Form1: TTestForm\n  object Q: TWidget\n  Bad = 1\n  end\nend\n"),
               EReadError);
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
  // A text whose root class differs from the given root's class is refused.
  EXPECT_THROW(ReadComponentTextInto(form, "object W: TWidget\nend\n"), EReadError);
  form->Free();
}

TEST_F(Streaming, DefaultsAndStoredRulesDecideWhatIsWritten) {
  TTestForm* form = New<TTestForm>(nullptr);
  form->SetName("F");
  TWideWidget* wide = New<TWideWidget>(form);
  wide->SetName("W");
  TWidget* plain = New<TWidget>(form);
  plain->SetName("P");
  // Password is never stored; Detail is stored only while Align is alClient.
  form->Password = "secret";
  form->SetDetail("shown only in client alignment");
  wide->Hidden = 3;
  // Width = 100 is written for W; after the change to 200 below nothing is written, so 200 is
  // TWideWidget's default.
  wide->SetWidth(100);  // not the default of this class
  plain->Hidden = 3;    // not published here
  std::string text = WriteComponentText(form);
  EXPECT_EQ(text.find("Password"), std::string::npos);
  EXPECT_EQ(text.find("Detail"), std::string::npos);
  EXPECT_NE(text.find("object W: TWideWidget\n    Width = 100\n"), std::string::npos) << text;
  // Published by TWideWidget only: written once.
  EXPECT_NE(text.find("Hidden = 3"), std::string::npos) << text;
  // find and rfind agree only when "Hidden" occurs once, so the plain widget's Hidden value was
  // not written.
  EXPECT_EQ(text.find("Hidden"), text.rfind("Hidden")) << text;
  form->SetAlign(alClient);
  EXPECT_NE(WriteComponentText(form).find("Detail = 'shown only"), std::string::npos);
  wide->SetWidth(200);
  EXPECT_EQ(WriteComponentText(form).find("Width = 200"), std::string::npos);
  form->Free();

  // A property the build does not publish is unknown to the reader.
  EXPECT_THROW(Read("object F: TTestForm\n  Hidden = 1\nend"), EReadError);
  // Password is read although it is never written.
  TTestForm* read = Read("object F: TTestForm\n  Password = 'pw'\nend");
  EXPECT_EQ(read->Password, "pw");
  read->Free();
}

TEST_F(Streaming, BadInputNamesTheLineAndTheProblemAndLeavesNothing) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"", "Object expected on line 1"},
      {"objekt F: TTestForm\nend", "Object expected on line 1"},
      {"object F: TTestForm\n  Caption = 'open\nend", "Invalid string constant on line 2"},
      {"object F: TTestForm\n  Caption = #1114112\nend", "Invalid string constant on line 2"},
      {"object F: TTestForm\n  Width = 12ab\nend", "Invalid numeric value on line 2"},
      {"object F: TTestForm\n  Width = 99999999999999999999\nend", "Invalid numeric value on line 2"},
      {"object F: TTestForm\n  Width 5\nend", "'=' expected on line 2"},
      {"object F: TTestForm\n  Caption = ('a')\nend", "Invalid property value on line 2"},
      {"object F: TTestForm\n  Width = 5\n", "Identifier expected on line 3"},
      {"object F: TTestForm\nend\nend", "End of file expected on line 3"},
      {"object F: TTestForm\n  Items = <\n    itm\n  >\nend", "'>' expected on line 3"},
      {"object F: TTestForm\n  Caption = 'a' +\nend", "Invalid string constant on line 3"},
      {"object F: TTestForm\n  Caption = \x01\nend", "Invalid character #1 on line 2"},
      {"object F: TTestForm\n  object G: TNothing\n  end\nend", "Class TNothing not found on line 2"},
      {"object F: TTestFont\nend", "Class TTestFont not found on line 1"},
      {"object F: TTestForm\n\n  Colour = 1\nend", "Error reading F.Colour: Property Colour does not exist on line 3"},
      {"object F: TTestForm\n  Enabled = 1\nend", "Error reading F.Enabled: Invalid property value on line 2"},
      {"object F: TTestForm\n  Align = alBottom\nend", "Error reading F.Align: Invalid property value on line 2"},
      {"object F: TTestForm\n  Width = 2147483648\nend", "Error reading F.Width: Invalid property value on line 2"},
      {"object F: TTestForm\n  Width = 'wide'\nend", "Error reading F.Width: Invalid property value on line 2"},
      {"object F: TTestForm\n  Color = clNoSuchColour\nend", "Error reading F.Color: Invalid property value on line 2"},
      {"object F: TTestForm\n  Styles = [stBold, stStrike]\nend", "Error reading F.Styles: Invalid property value on line 2"},
      {"object F: TTestForm\n  Ratio = True\nend", "Error reading F.Ratio: Invalid property value on line 2"},
      {"object F: TTestForm\n  Font = 1\nend", "Error reading F.Font: Invalid property value on line 2"},
      {"object F: TTestForm\n  Items = 1\nend", "Error reading F.Items: Invalid property value on line 2"},
      {"object F: TTestForm\n  Caption.Size = 1\nend", "Error reading F.Caption.Size: Invalid property path on line 2"},
      {"object F: TTestForm\n  Font.Weight = 1\nend", "Error reading F.Font.Weight: Property Weight does not exist on line 2"},
      {"object F: TTestForm\n  Items = <\n    item\n    end\n    item\n      Size = 1\n    end>\nend",
       "Error reading F.Items[1].Size: Property Size does not exist on line 6"},
      {"object F: TTestForm\n  Link = DataModule1.Source1\n  object G: TWidget\n    Buddy = Nobody\n  end\nend",
       "Error reading F.G.Buddy: Unresolved reference to Nobody on line 4"},
      {"object F: TTestForm\n  Link = DataModule1.Source1\n  Buddy = DataModule1.Source1\nend",
       "Error reading F.Buddy: Invalid property value on line 3"},
      {"object F: TTestForm\n  OnClick = Missing\nend", "Error reading F.OnClick: Method Missing not found on line 2"},
      {"object F: TTestForm\n  OnClick = KeyPress\nend",
       "Error reading F.OnClick: Method KeyPress is incompatible with OnClick on line 2"},
      {"object F: TTestForm\n  object G: TWidget\n  end\n  object g: TWidget\n  end\nend",
       "Error reading g: A component named g already exists on line 4"},
      {"object F: TTestForm\n  object G: TWidget\n    Width = -1\n  end\nend",
       "Error reading F.G.Width: Width must not be negative on line 3"},
      {"object F: TTestForm\n  Items = <\n    item\n      ImageIndex = -2\n    end>\nend",
       "Error reading F.Items[0].ImageIndex: Image index out of range on line 4"},
  };
  for (const Case& c : cases) {
    Log().clear();
    try {
      // FModule is passed as the second argument, so a root left behind after a failure would
      // raise the module's ComponentCount above 1.
      TComponent* root = ReadComponentText(c.Text, FModule, Finder());
      ADD_FAILURE() << "no error for: " << c.Text;
      root->Free();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Text;
    }
    // The module got no new component, and its Source1 no free notification.
    EXPECT_EQ(FModule->ComponentCount(), 1) << c.Text;
    // Resolving DataModule1.Source1 could ask Source1 for free notification; a failed read must
    // leave no such flag on it.
    EXPECT_FALSE(FExternal->ComponentState().Contains(csFreeNotification)) << c.Text;
    // No "Link=" entry may be logged: a failed read never assigns the outside reference.
    for (const std::string& line : Log()) EXPECT_EQ(line.find("Link="), std::string::npos) << c.Text;
  }
}

TEST_F(Streaming, ExceptionsKeepTheirClass) {
  // A setter's own exception class passes through, as do class-lookup and parse errors; other read
  // failures become EReadError.
  EXPECT_THROW(Read("object F: TTestForm\n  Width = -1\nend"), EInvalidOperation);
  EXPECT_THROW(Read("object F: TNothing\nend"), EClassNotFound);
  EXPECT_THROW(Read("object F: TTestForm\n  Width = \nend"), EParserError);
  EXPECT_THROW(Read("object F: TTestForm\n  Width = x\nend"), EReadError);
}

TEST_F(Streaming, ACollectionGivenTwiceKeepsOnlyTheReferencesOfItsLastItems) {
  // The second Items replaces the first; the Buddy = P recorded for the first list's item is
  // dropped, so only the last list's references are assigned.
  TTestForm* form = Read(
      "object F: TTestForm\n"
      "  Items = <\n    item\n      Buddy = P\n    end>\n"
      "  Items = <\n    item\n      Name = 'a'\n    end\n    item\n      Buddy = F\n    end>\n"
      "  object P: TWidget\n  end\n"
      "end");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->Items()->Count(), 2);
  EXPECT_EQ(form->Items()->Items(0)->Buddy(), nullptr);
  EXPECT_EQ(form->Items()->Items(1)->Buddy(), form);
  form->Free();
}

TEST_F(Streaming, NestingIsBounded) {
  std::string text;
  // One hundred nested objects exceed the reader's depth limit and raise EParserError instead of
  // recursing on.
  for (int i = 0; i < 100; ++i) text += "object C" + IntToStr(i) + ": TWidget\n";
  for (int i = 0; i < 100; ++i) text += "end\n";
  EXPECT_THROW(Read(text), EParserError);
  std::string items = "object F: TTestForm\n";
  // Each repeat opens a collection item that is never closed, so the nesting grows through items
  // the same way.
  for (int i = 0; i < 100; ++i) items += "Font.Name = 'x' Items = < item ";
  EXPECT_THROW(Read(items), EParserError);
}

TEST_F(Streaming, WriterRefusesWhatItCannotReadBack) {
  TTestForm* form = New<TTestForm>(nullptr);
  // An infinite Ratio has no text form the reader accepts, so the write is refused.
  form->SetRatio(std::numeric_limits<double>::infinity());
  EXPECT_THROW(WriteComponentText(form), EWriteError);
  form->SetRatio(0);
  // The value 3 has no name in TAlign, so it cannot be written by name.
  form->SetAlign(static_cast<TAlign>(3));  // in the type's range, beyond its names
  EXPECT_THROW(WriteComponentText(form), EWriteError);
  form->SetAlign(alNone);
  TComponent* unknown = New<TComponent>(form);  // defined: written as a TComponent
  unknown->SetName("Plain");
  EXPECT_NE(WriteComponentText(form).find("object Plain: TComponent"), std::string::npos);
  form->Free();
}

TEST_F(Streaming, FilesReadAndWrite) {
  std::string path = testing::TempDir() + "/streaming_test.txt";
  TTestForm* form = MakeForm(FExternal);
  WriteComponentFile(form, path);
  form->Free();
  // The file is read with the same finder, so Link resolves to Source1 and the text matches
  // FormText exactly.
  TComponent* read = ReadComponentFile(path, nullptr, Finder());
  EXPECT_EQ(WriteComponentText(read), FormText);
  read->Free();
  std::remove(path.c_str());
  // The file was removed above, so opening it fails.
  EXPECT_THROW(ReadComponentFile(path), EFOpenError);

  // A write that fails part-way leaves the old file as it was.
  { std::ofstream(path, std::ios::binary) << "object F: TTestForm\nend\n"; }
  form = MakeForm(FExternal);
  {
    // The limit lives only in this block, so it no longer applies when the old file is read back
    // below.
    TFileSizeLimit limit(64);
    EXPECT_THROW(WriteComponentFile(form, path), EFCreateError);
  }
  form->Free();
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "object F: TTestForm\nend\n");
  std::remove(path.c_str());
}
