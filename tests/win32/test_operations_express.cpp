// test_operations_express.cpp -- Express mode from start to finish in the in-process manager,
// through the frame's commands with the pilot answering every dialog: New adds files to a new
// archive that 7-Zip and zipfile read whole (a path past 259 characters is refused), Extract
// gives the same bytes back (all, or the members chosen in ExtractPart), Delete takes the
// named members and leaves the others byte for byte, an ARJ archive goes through the runner
// and ARJ.EXE and back, and Move deletes a file only once the archive holds it (a file the
// engine cannot read stays), after a change of directory that drops the names chosen in the
// folder before.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "manager/core/settings_rules.h"
#include "manager/manager_state.h"
#include "manager/res/manager_res.h"
#include "manager_fixture.h"
#include "pilot.h"
#include "win32_util.h"

namespace {

using namespace manager_test;
using testutil::Exists;
using testutil::Hex;
using testutil::ReadFile;
using testutil::UnixPath;

constexpr int kOpenFileName = 1148;  // the open dialog's file name box

std::string Content(const std::string& name, int n) { return testutil::LinesThenBytes(name + " line\r\n", n); }

// zip_update_check.py (7z t and zipfile) run by Python from inside Wine; "" when all holds.
std::string CheckArchive(const std::string& archive, const std::string& json, const std::string& work) {
  return testutil::CheckZipArchive(TK_ZIP_CHECK, archive, json, work);
}

HWND Dialog(const char* caption) { return FindWindowA("#32770", caption); }
int Count(HWND dialog, int list) { return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0)); }
void Click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// One entry of a picker's available list moved into the chosen list.
void Choose(HWND dialog, const char* entry) {
  HWND list = GetDlgItem(dialog, IDC_EXP_AVAILABLE);
  LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
  SendMessageA(list, LB_SETSEL, TRUE, at);
  Click(dialog, IDC_EXP_SELECT);
}

pilot::Step PickArchive(const std::string& path) {
  pilot::Step s = pilot::Press("Select An Archive File", "", IDOK);
  s.type = {{kOpenFileName, path}};
  return s;
}

// Engine boxes a run with an unreadable file may raise: the errors offer is declined.
void AnswerEngineBoxes(pilot::Pilot* p) {
  pilot::Step view = pilot::Press("VUDAV", "View", IDNO);
  view.repeat = true;
  pilot::Step ok = pilot::Press("VUDAV", "", IDOK);
  ok.repeat = true;
  p->Add(view);
  p->Add(ok);
}

// SelFilesForArc for a move, driven from a timer: the first folder's files chosen, then a
// change of directory (the chosen list must empty), then all of the second folder, then OK.
struct MoveDriver {
  std::string second_folder;
  int phase = 0;
  bool busy = false;
  int chosen_before = -1, chosen_after = -1, available_after = -1;
};
MoveDriver* g_move = nullptr;

void CALLBACK MoveTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (!g_move || g_move->busy) return;
  HWND d = Dialog("Select Files To Compress");
  if (!d) return;
  g_move->busy = true;
  switch (g_move->phase++) {
    case 0:
      Click(d, IDC_EXP_SELECT_ALL);
      g_move->chosen_before = Count(d, IDC_EXP_CHOSEN);
      Click(d, IDC_EXP_DIRECTORY);  // GET_TARGET, answered by the pilot
      break;
    case 1:
      g_move->chosen_after = Count(d, IDC_EXP_CHOSEN);
      g_move->available_after = Count(d, IDC_EXP_AVAILABLE);
      Click(d, IDC_EXP_SELECT_ALL);
      KillTimer(nullptr, id);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      break;
  }
  g_move->busy = false;
}

TEST(Express, NewExtractDeleteAndMoveThroughTheFrame) {
  const std::string root = testutil::ScratchDir("express_data");
  const std::string src = root + "\\source files", arcs = root + "\\archives", out = root + "\\out",
                    src2 = root + "\\to move";
  for (const std::string& d : {src, arcs, out, src2}) CreateDirectoryA(d.c_str(), nullptr);
  const std::vector<std::string> names = {"a.txt", "b.bin", "c d.txt"};
  for (size_t i = 0; i < names.size(); ++i)
    testutil::WriteFile(src + "\\" + names[i], Content(names[i], 50 + 400 * static_cast<int>(i)));

  Manager m("express",
            "[switches]\r\nMode=Express\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\n"
            "restore_subdirs=On\r\nstore_pathnames=None\r\n[Express File Dir]\r\nExpFileDir=" +
                src + "\r\n");
  for (const char* f : {"TK53NTI1.DLL", "TK53NTI2.DLL", "ARJ.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
  ASSERT_TRUE(m.frame());
  EXPECT_EQ(WindowText(m.frame()), "Tamrik - Express Mode");

  const std::string archive = arcs + "\\new one.ZIP";
  const std::string before = root + "\\before delete.zip";
  {
    // ---- New: a name without extension becomes a ZIP archive holding the three files.
    pilot::Pilot p;
    pilot::Step create = pilot::Press("Create New Archive", "", IDOK);
    create.type = {{IDC_NEWARC_FOLDER, arcs}, {IDC_NEWARC_NAME, "new one"}};
    p.Add(create);
    pilot::Step files = pilot::Press("Select Files To Compress", "", IDOK);
    files.before = [] { Click(Dialog("Select Files To Compress"), IDC_EXP_SELECT_ALL); };
    p.Add(files);
    m.Command(CMD_EXPRESS_NEW);
    Pump(50);
    ASSERT_TRUE(Exists(archive)) << p.Report();
    std::string data;
    for (const std::string& n : names)
      data += std::string(data.empty() ? "" : ", ") + "\"" + n + "\": \"" + Hex(ReadFile(src + "\\" + n)) + "\"";
    EXPECT_EQ(CheckArchive(archive, "{\"names\": [\"a.txt\", \"b.bin\", \"c d.txt\"], \"data\": {" + data + "}}", root),
              "");
    EXPECT_EQ(Ini(m.ini(), "Express File Dir", "ExpArcDir"), arcs);
    EXPECT_EQ(Ini(m.ini(), "Express New", "New1"), arcs);
    for (const std::string& n : names) EXPECT_TRUE(Exists(src + "\\" + n)) << "an add keeps " << n;

    // ---- A path past 259 characters is refused, not cut; the dialog stays until Cancel.
    pilot::Step long_name = pilot::Press("Create New Archive", "", IDOK);
    long_name.type = {{IDC_NEWARC_FOLDER, arcs}, {IDC_NEWARC_NAME, std::string(259 - arcs.size(), 'N')}};
    p.Add(long_name);
    pilot::Step refused = pilot::Press("Tamrik", "longer than 259", IDOK);
    refused.before = [] { PostMessageA(Dialog("Create New Archive"), WM_COMMAND, IDCANCEL, 0); };
    p.Add(refused);
    m.Command(CMD_EXPRESS_NEW);
    Pump(50);
    EXPECT_EQ(DialogCancelled, 1);
    EXPECT_FALSE(Dialog("Select Files To Compress"));

    // ---- Extract the entire archive: the same bytes come back.
    p.Add(PickArchive(archive));
    pilot::Step target = pilot::Press("Archive Extract Options", "", IDOK);
    target.type = {{IDC_EXP_TARGET, out}};
    p.Add(target);
    const std::string cwd = testutil::CurrentDirectory();
    m.Command(CMD_EXPRESS_EXTRACT);
    Pump(50);
    EXPECT_EQ(testutil::CurrentDirectory(), cwd) << "the command leaves the directory it found";
    for (const std::string& n : names) EXPECT_EQ(ReadFile(out + "\\" + n), ReadFile(src + "\\" + n)) << n;
    EXPECT_EQ(Ini(m.ini(), "Express Extract", "Extract1"), out);

    // ---- Extract one chosen member: ExtractPart lists the archive, the rest stays inside.
    const std::string part = root + "\\part";
    CreateDirectoryA(part.c_str(), nullptr);
    p.Add(PickArchive(archive));
    pilot::Step options = pilot::Press("Archive Extract Options", "", IDOK);
    options.type = {{IDC_EXP_TARGET, part}};
    options.check = {IDC_EXP_SELECTED_ONLY};
    p.Add(options);
    pilot::Step pick = pilot::Press("Select Files To Extract", "", IDOK);
    pick.before = [] { Choose(Dialog("Select Files To Extract"), "c d.txt"); };
    p.Add(pick);
    m.Command(CMD_EXPRESS_EXTRACT);
    Pump(50);
    EXPECT_EQ(ReadFile(part + "\\c d.txt"), ReadFile(src + "\\c d.txt"));
    EXPECT_FALSE(Exists(part + "\\a.txt"));
    EXPECT_FALSE(Exists(part + "\\b.bin"));

    // ---- Delete "a.txt": gone, the others byte for byte as they were.
    CopyFileA(archive.c_str(), before.c_str(), FALSE);
    p.Add(PickArchive(archive));
    pilot::Step del = pilot::Press("Select Files To Delete From This Archive", "", IDOK);
    del.before = [] { Choose(Dialog("Select Files To Delete From This Archive"), "a.txt"); };
    p.Add(del);
    m.Command(CMD_EXPRESS_DELETE);
    Pump(50);
    EXPECT_EQ(CheckArchive(archive, "{\"same_as\": \"" + UnixPath(before) + "\", \"removed\": [\"a.txt\"]}", root), "");
    EXPECT_PILOT_CLEAN(p);
  }

  // ExtractPart left its target as the Express file folder: the files come from the source again.
  WritePrivateProfileStringA("Express File Dir", "ExpFileDir", src.c_str(), m.ini().c_str());

  // ---- ARJ through the runner: New with the ARJ type names "PACKED.ARJ"; Extract gives the
  // bytes back with "ARJ X".
  {
    const std::string out_arj = root + "\\out arj";
    CreateDirectoryA(out_arj.c_str(), nullptr);
    pilot::Pilot p;
    pilot::Step create = pilot::Press("Create New Archive", "", IDOK);
    create.type = {{IDC_NEWARC_FOLDER, arcs}, {IDC_NEWARC_NAME, "PACKED"}};
    create.check = {IDC_NEWARC_ARJ};
    p.Add(create);
    pilot::Step files = pilot::Press("Select Files To Compress", "", IDOK);
    files.before = [] { Click(Dialog("Select Files To Compress"), IDC_EXP_SELECT_ALL); };
    p.Add(files);
    m.Command(CMD_EXPRESS_NEW);
    Pump(50);
    ASSERT_TRUE(Exists(arcs + "\\PACKED.ARJ")) << p.Report();
    p.Add(PickArchive(arcs + "\\PACKED.ARJ"));
    pilot::Step target = pilot::Press("Archive Extract Options", "", IDOK);
    target.type = {{IDC_EXP_TARGET, out_arj}};
    p.Add(target);
    m.Command(CMD_EXPRESS_EXTRACT);
    Pump(50);
    for (const std::string& n : names) EXPECT_EQ(ReadFile(out_arj + "\\" + n), ReadFile(src + "\\" + n)) << n;
    EXPECT_PILOT_CLEAN(p);
  }

  // ---- Move, after a change of directory: the first folder's names are dropped; of the
  // second folder's files each goes once the archive holds it whole, and the one the engine
  // cannot read stays.
  const std::vector<std::string> moved = {"m1.txt", "m2.bin"};
  for (const std::string& n : moved) testutil::WriteFile(src2 + "\\" + n, Content(n, 300));
  testutil::WriteFile(src2 + "\\locked.txt", Content("locked", 3));
  std::vector<std::string> moved_bytes;
  for (const std::string& n : moved) moved_bytes.push_back(ReadFile(src2 + "\\" + n));
  // Deletable but unreadable: only the proof keeps it.
  HANDLE locked =
      CreateFileA((src2 + "\\locked.txt").c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  pilot::Pilot q;
  q.Add(PickArchive(archive));
  pilot::Step change = pilot::Press("Select A Target Directory", "", IDOK);
  change.type = {{IDC_GETTARGET_NEW, src2}};
  q.Add(change);
  pilot::Step leave = pilot::Leave("Select Files To Compress");
  q.Add(leave);
  AnswerEngineBoxes(&q);
  pilot::Step kept = pilot::Press("Tamrik", "not deleted", IDOK);
  q.Add(kept);
  MoveDriver driver;
  g_move = &driver;
  SetTimer(nullptr, 0, 200, MoveTick);
  m.Command(CMD_EXPRESS_MOVE);
  g_move = nullptr;
  Pump(50);
  CloseHandle(locked);
  EXPECT_EQ(driver.chosen_before, 3);
  EXPECT_EQ(driver.chosen_after, 0) << "names chosen in another folder must not follow";
  EXPECT_EQ(driver.available_after, 3);
  for (const std::string& n : names) EXPECT_TRUE(Exists(src + "\\" + n)) << n;
  for (const std::string& n : moved) EXPECT_FALSE(Exists(src2 + "\\" + n)) << n << " should be moved";
  EXPECT_TRUE(Exists(src2 + "\\locked.txt"));
  EXPECT_EQ(CheckArchive(archive,
                         "{\"same_as\": \"" + UnixPath(before) +
                             "\", \"removed\": [\"a.txt\"], \"names\": [\"m1.txt\", "
                             "\"m2.bin\"], \"data\": {\"m1.txt\": \"" +
                             Hex(moved_bytes[0]) + "\", \"m2.bin\": \"" + Hex(moved_bytes[1]) + "\"}}",
                         root),
            "");
  EXPECT_PILOT_CLEAN(q);
  EXPECT_EQ(Ini(m.ini(), "Express File Dir", "ExpFileDir"), src2);
}

// Express Extract and Delete of a root member leave its namesake in a folder alone.
TEST(Express, ChosenRootMemberIsNotItsNamesakeInAFolder) {
  const std::string root = testutil::ScratchDir("express_twin_data");
  const std::string out = root + "\\out", archive = root + "\\twin.zip", before = root + "\\before.zip";
  CreateDirectoryA(out.c_str(), nullptr);
  const std::string script =
      "import sys,zipfile,os; a=sys.argv; z=zipfile.ZipFile(a[1],'w');"
      "[z.writestr(zipfile.ZipInfo(n,(2021,3,4,5,6,8)),n*20,compress_type=zipfile.ZIP_DEFLATED)"
      " for n in ('X.TXT','SUB/X.TXT','KEEP.TXT')]; z.close();"
      "open(a[2]+'.part','w').write('OK'); os.replace(a[2]+'.part',a[2])";
  ASSERT_EQ(testutil::RunPython(script, {archive}, root + "\\made.txt"), "");
  Manager m("express_twin",
            "[switches]\r\nMode=Express\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\n"
            "restore_subdirs=On\r\nstore_pathnames=None\r\n[Express File Dir]\r\nExpFileDir=" + root + "\r\n");
  for (const char* f : {"TK53NTI1.DLL", "TK53NTI2.DLL"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
  ASSERT_TRUE(m.frame());
  pilot::Pilot p;
  p.Add(PickArchive(archive));
  pilot::Step options = pilot::Press("Archive Extract Options", "", IDOK);
  options.type = {{IDC_EXP_TARGET, out}};
  options.check = {IDC_EXP_SELECTED_ONLY};
  p.Add(options);
  pilot::Step pick = pilot::Press("Select Files To Extract", "", IDOK);
  pick.before = [] { Choose(Dialog("Select Files To Extract"), "X.TXT"); };
  p.Add(pick);
  m.Command(CMD_EXPRESS_EXTRACT);
  Pump(50);
  std::string x;
  for (int i = 0; i < 20; ++i) x += "X.TXT";
  EXPECT_EQ(ReadFile(out + "\\X.TXT"), x);
  EXPECT_FALSE(Exists(out + "\\SUB"));

  CopyFileA(archive.c_str(), before.c_str(), FALSE);
  p.Add(PickArchive(archive));
  pilot::Step del = pilot::Press("Select Files To Delete From This Archive", "", IDOK);
  del.before = [] { Choose(Dialog("Select Files To Delete From This Archive"), "X.TXT"); };
  p.Add(del);
  m.Command(CMD_EXPRESS_DELETE);
  Pump(50);
  EXPECT_EQ(CheckArchive(archive, "{\"same_as\": \"" + UnixPath(before) + "\", \"removed\": [\"X.TXT\"]}", root), "");
  EXPECT_PILOT_CLEAN(p);
}

// The Express dialogs keep the frame open under them, and PKZIP is given only a name that takes
// the chosen member alone.
TEST(Express, DialogsHoldTheFrameAndPkzipTakesNoNamesake) {
  const std::string root = testutil::ScratchDir("express_guard_data");
  const std::string archive = root + "\\same.zip";
  ASSERT_TRUE(CopyFileA((std::string(TK_OPERATION_ARCHIVES) + "\\same.zip").c_str(), archive.c_str(), FALSE));
  Manager m("express_guard",
            "[switches]\r\nMode=Express\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\n"
            "use_pkzip=On\r\n[Express File Dir]\r\nExpArcDir=" + root + "\r\n");
  for (const char* f : {"TK53NTI2.DLL", "PKZIP.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
  ASSERT_TRUE(m.frame());
  const std::string before = ReadFile(archive);
  CloseTries tries;
  pilot::Step del = TryClosingUnder("Select Files To Delete From This Archive", IDOK, &tries);
  auto try_closing = del.before;
  del.before = [try_closing] {
    Choose(Dialog("Select Files To Delete From This Archive"), "X.TXT");
    try_closing();
  };
  pilot::Step refused = pilot::Press("Tamrik", "can be closed when it has finished", IDOK);
  refused.repeat = true;
  pilot::Pilot p({PickArchive(archive), del, refused, pilot::Press("Tamrik", "SUB\\X.TXT", IDOK)});
  m.Command(CMD_EXPRESS_DELETE);
  Pump(50);
  EXPECT_EQ(tries.close, 0);
  EXPECT_EQ(tries.query_end, FALSE);
  EXPECT_TRUE(IsWindow(m.frame()));
  EXPECT_EQ(ReadFile(archive), before);
  EXPECT_PILOT_CLEAN(p);
}

TEST(Express, TestTestsThePickedArchiveByEnginePkunzipOrArj) {
  const std::string root = testutil::ScratchDir("express_test_data");
  const std::string arcs = root + "\\archives", other = root + "\\elsewhere";
  for (const std::string& d : {arcs, other}) CreateDirectoryA(d.c_str(), nullptr);
  testutil::UseJournal(root);
  CopyFileA((std::string(TK_CONVERT_ARCHIVES) + "\\crc.zip").c_str(), (arcs + "\\bad crc.zip").c_str(), FALSE);
  CopyFileA((std::string(TK_OPERATION_ARCHIVES) + "\\ops.zip").c_str(), (arcs + "\\good.zip").c_str(), FALSE);
  testutil::WriteFile(arcs + "\\b.arj", "not much of an archive");
  testutil::WriteFile(arcs + "\\notes.txt", "text");
  Manager m("express test",
            "[switches]\r\nMode=Express\r\nViewArchiveProgress=Off\r\noverwrite_existing_files=On\r\n"
            "recurse_subdirs=On\r\nkeep_backup=On\r\n[Express File Dir]\r\nExpArcDir=" + other + "\r\n");
  for (const char* f : {"TK53NTI1.DLL", "PKUNZIP.EXE", "ARJ.EXE"})
    CopyFileA((testutil::ProgramFolder() + "\\" + f).c_str(), (m.folder() + "\\" + f).c_str(), FALSE);
  ASSERT_TRUE(m.frame());
  pilot::Step progress = pilot::Leave("Unzipping");
  progress.repeat = true;
  // The engine tests the picked archive and finds the member whose CRC is wrong.
  pilot::Pilot p({PickArchive(arcs + "\\bad crc.zip"), pilot::Press("", "Would You Like To View Them", IDNO), progress});
  m.Command(CMD_EXPRESS_TEST);
  EXPECT_PILOT_CLEAN(p);
  // The folder of the pick is offered next time.
  EXPECT_EQ(Ini(m.ini(), "Express File Dir", "ExpArcDir"), arcs);

  // An ARJ archive goes to ARJ with the add-style switches, shown normally.
  p.Add(PickArchive("b.arj"));
  m.Command(CMD_EXPRESS_TEST);
  std::string j = testutil::Journal();
  std::string upper = j;
  for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  EXPECT_NE(upper.find("\\B.ARJ -R -E -K -W"), std::string::npos) << j;
  EXPECT_NE(upper.find("ARJ T "), std::string::npos) << j;
  EXPECT_EQ(j.find(" -B"), std::string::npos) << j;

  // With the password switch a ZIP goes to PKUNZIP with " -s".
  WritePrivateProfileStringA("switches", "password", "On", m.ini().c_str());
  SwitchFlags |= mgr::kSwPassword;
  pilot::Step pw = pilot::Press("", "", IDOK);
  pw.type = {{IDC_PASSWORD_EDIT, "Secret42"}};
  p.Add(PickArchive("good.zip"));
  p.Add(pw);
  m.Command(CMD_EXPRESS_TEST);
  j = testutil::Journal();
  EXPECT_NE(j.find("pkunzip: line="), std::string::npos) << j;
  EXPECT_NE(j.find(" -t "), std::string::npos) << j;
  EXPECT_NE(j.find("-s***"), std::string::npos) << j;
  EXPECT_EQ(j.find("Secret42"), std::string::npos) << j;
  SwitchFlags &= ~mgr::kSwPassword;

  // Neither ZIP nor ARJ: 3039, nothing runs; Cancel runs nothing either.
  p.Add(PickArchive("notes.txt"));
  p.Add(pilot::Press("Tamrik", "", IDOK));  // 3039, in a box without owner
  m.Command(CMD_EXPRESS_TEST);
  p.Add(pilot::Press("Select An Archive File", "", IDCANCEL));
  m.Command(CMD_EXPRESS_TEST);
  EXPECT_EQ(testutil::Journal(), j);
  EXPECT_PILOT_CLEAN(p);
}

}  // namespace
