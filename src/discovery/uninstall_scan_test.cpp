/*
 * Tests the uninstall scan against a fake registry held in memory. Small helpers lay out entries
 * and product keys, and a table runner resets the fake, applies one case's layout, scans once and
 * compares the three lists, the printed text and the number of keys left open. The tables cover
 * name matching, Keil product keys, text lengths, and the roots read on 32-bit and 64-bit Windows.
 * The last test scans twice by hand, because the lists are global and outlive a reset of the fake.
 */
#include "discovery/uninstall_scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_fake.h"

namespace discovery {
namespace {

using Found = std::vector<std::pair<std::string, std::string>>;  // name, location

// Turns records into pairs of strings that can be compared whole, so order and duplicates count in
// each expectation.
Found Listed(const InstallList& list) {
  Found found;
  for (const InstallRecord& record : list) found.emplace_back(record.Name(), record.Location());
  return found;
}

const std::string kRoot = kUninstallRoot;
const std::string kRoot32 = kUninstallRoot32;

// `name` may itself hold a backslash: "Keil uVision5\a" reaches a subkey of the product key.
std::string Entry(const std::string& root, const std::string& name) { return root + "\\" + name; }

// An uninstall entry with a display name and location values.
void AddEntry(const std::string& root, const std::string& key, const std::string& displayName,
              std::vector<std::pair<std::string, std::string>> strings = {}) {
  fake::SetString(Entry(root, key), "DisplayName", displayName);
  for (const auto& [value, text] : strings) fake::SetString(Entry(root, key), value, text);
}

// A Keil product key: one subkey per installation, "Directory" as given
// (nullptr: no such value).
void AddProduct(const std::string& root, const std::string& displayName,
                std::vector<std::pair<std::string, const char*>> subkeys) {
  // The product key lies beside the uninstall entries, so the scan enumerates it as an entry too.
  // It is given no DisplayName and is therefore passed over there. With an empty `subkeys` the key
  // still exists, which is what leads the scan to the entry's own location values.
  fake::AddKey(Entry(root, displayName));
  for (const auto& [sub, directory] : subkeys) {
    fake::AddKey(Entry(root, displayName) + "\\" + sub);
    if (directory != nullptr) fake::SetString(Entry(root, displayName) + "\\" + sub, "Directory", directory);
  }
}

// One row of a table. Fields left out expect an empty list or no output, so a row that names only
// Keil records also checks that nothing landed in the other two lists.
struct ScanCase {
  const char* name;
  std::function<void()> layout;
  Found keil;
  Found jlink = {};
  Found iar = {};
  std::string output = "";
};

void RunCases(const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Reset();
    fake::AddKey(kRoot);
    // Both roots must exist before the layout runs, as a missing one would print "error\n" and
    // upset the expected output.
    fake::AddKey(kRoot32);
    c.layout();
    // The lists still hold the previous case's records here; the scan itself has to empty them.
    ScanInstalledTools();
    EXPECT_EQ(Listed(keilInstalls), c.keil);
    EXPECT_EQ(Listed(jlinkInstalls), c.jlink);
    EXPECT_EQ(Listed(iarInstalls), c.iar);
    EXPECT_EQ(fake::Transcript(), c.output);
    // Checked after each case, so the paths that break off early must close their keys as well.
    EXPECT_EQ(fake::OpenKeyCount(), 0) << "every opened key is closed";
  }
}

TEST(ScanInstalledTools, FamilyMatching) {
  RunCases({
      {"empty roots", [] {}, {}},
      {"J-Link V in the middle", [] { AddEntry(kRoot, "a", "SEGGER J-Link V7.94", {{"InstallLocation", "C:\\JL"}}); },
       {}, {{"SEGGER J-Link V7.94", "C:\\JL"}}},
      {"j-link v in another case matches nothing", [] { AddEntry(kRoot, "a", "j-link v7", {{"InstallLocation", "C:\\JL"}}); },
       {}},
      {"IAR exactly", [] { AddEntry(kRoot, "a", "IAR Embedded Workbench for ARM", {{"Directory", "C:\\IAR"}}); },
       {}, {}, {{"IAR Embedded Workbench for ARM", "C:\\IAR"}}},
      {"IAR with a trailing blank is nothing",
       [] { AddEntry(kRoot, "a", "IAR Embedded Workbench for ARM ", {{"Directory", "C:\\IAR"}}); }, {}},
      {"J-Link and Keil in one name is J-Link only, dropped without location",
       [] {
         // The name holds both marks, and J-Link is tested first. Having no location, the entry
         // adds nothing, and the product key is there to show that the Keil branch is not tried
         // afterwards.
         AddEntry(kRoot, "a", "J-Link V6 for Keil");
         AddProduct(kRoot, "J-Link V6 for Keil", {{"s", "C:\\K"}});
       },
       {}},
      {"keil and KEIL in other cases are skipped",
       [] {
         // Locations and product keys are all present, so only the case-sensitive match on "Keil"
         // can keep the list empty.
         AddEntry(kRoot, "a", "keil uvision", {{"InstallLocation", "C:\\k"}});
         AddEntry(kRoot, "b", "KEIL UVISION", {{"InstallLocation", "C:\\K"}});
         AddProduct(kRoot, "keil uvision", {});
         AddProduct(kRoot, "KEIL UVISION", {});
       },
       {}},
      {"no DisplayName: skipped", [] { fake::SetString(Entry(kRoot, "a"), "InstallLocation", "C:\\X"); }, {}},
  });
}

TEST(ScanInstalledTools, KeilProductKeys) {
  RunCases({
      {"product key named after the display name, not the subkey",
       [] {
         AddEntry(kRoot, "{GUID-1}", "Keil uVision5");
         AddProduct(kRoot, "Keil uVision5", {{"C51", "C:\\Keil_v5"}});
       },
       {{"Keil uVision5", "C:\\Keil_v5"}}},
      {"no key of that display name: nothing",
       [] { AddEntry(kRoot, "{GUID-1}", "Keil uVision5", {{"InstallLocation", "C:\\Keil_v5"}}); }, {}},
      {"subkeys with a folder, an empty string and no Directory: one record",
       [] {
         // All three subkeys are visited, but only "a" has a Directory with text in it.
         AddEntry(kRoot, "Keil", "Keil uVision5");
         AddProduct(kRoot, "Keil uVision5", {{"a", "C:\\K1"}, {"b", ""}, {"c", nullptr}});
       },
       {{"Keil uVision5", "C:\\K1"}}},
      {"subkeys without any Directory: nothing, own values not read",
       [] {
         // Two subkeys were visited, so the fallback to C:\Own stays off even though neither gave
         // a folder.
         AddEntry(kRoot, "Keil", "Keil uVision5", {{"InstallLocation", "C:\\Own"}});
         AddProduct(kRoot, "Keil uVision5", {{"a", ""}, {"b", nullptr}});
       },
       {}},
      {"no subkeys: empty-string InstallLocation wins over LastInstallDir",
       [] {
         // SetString stores the terminating NUL, so the empty text is one byte long and counts as
         // found.
         AddEntry(kRoot, "Keil", "Keil uVision5", {{"InstallLocation", ""}, {"LastInstallDir", "C:\\Last"}});
         AddProduct(kRoot, "Keil uVision5", {});
       },
       {{"Keil uVision5", ""}}},
      {"no subkeys: InstallLocation with no data falls through to LastInstallDir",
       [] {
         AddEntry(kRoot, "Keil", "Keil uVision5", {{"LastInstallDir", "C:\\Last"}});
         // SetValue stores the bytes as given, here none; a byte count of 0 sends the chain on to
         // the next value name.
         fake::SetValue(Entry(kRoot, "Keil"), "InstallLocation", "");
         AddProduct(kRoot, "Keil uVision5", {});
       },
       {{"Keil uVision5", "C:\\Last"}}},
      {"no subkeys: falls through to Directory",
       [] {
         AddEntry(kRoot, "Keil", "Keil uVision5", {{"Directory", "C:\\Dir"}});
         fake::SetValue(Entry(kRoot, "Keil"), "InstallLocation", "");
         AddProduct(kRoot, "Keil uVision5", {});
       },
       {{"Keil uVision5", "C:\\Dir"}}},
      {"first subkey fails to open: handled like no subkeys",
       [] {
         AddEntry(kRoot, "Keil", "Keil uVision5", {{"InstallLocation", "C:\\Own"}});
         AddProduct(kRoot, "Keil uVision5", {{"a", "C:\\K1"}, {"b", "C:\\K2"}});
         // The loop breaks before it counts a visit, so the count stays 0 and the entry's own
         // location is used.
         fake::DenyOpen(Entry(kRoot, "Keil uVision5\\a"));
       },
       {{"Keil uVision5", "C:\\Own"}}},
      {"second subkey fails to open: first kept, no further visit",
       [] {
         AddEntry(kRoot, "Keil", "Keil uVision5", {{"InstallLocation", "C:\\Own"}});
         AddProduct(kRoot, "Keil uVision5", {{"a", "C:\\K1"}, {"b", "C:\\K2"}, {"c", "C:\\K3"}});
         // By now "a" has been counted, which rules out the fallback to C:\Own; the break also
         // means "c" is never opened.
         fake::DenyOpen(Entry(kRoot, "Keil uVision5\\b"));
       },
       {{"Keil uVision5", "C:\\K1"}}},
      {"display name with a backslash reaches further down",
       [] {
         // The display name is joined to the root unchanged, so the product key is the subkey C51
         // of the key Keil.
         AddEntry(kRoot, "Keil", "Keil\\C51");
         AddProduct(kRoot, "Keil\\C51", {{"x", "C:\\Deep"}});
       },
       {{"Keil\\C51", "C:\\Deep"}}},
      {"entry that cannot be opened is skipped, the next one still read",
       [] {
         AddEntry(kRoot, "a", "Keil A", {{"InstallLocation", "C:\\A"}});
         AddEntry(kRoot, "b", "Keil B", {{"InstallLocation", "C:\\B"}});
         AddProduct(kRoot, "Keil A", {});
         AddProduct(kRoot, "Keil B", {});
         fake::DenyOpen(Entry(kRoot, "a"));
       },
       {{"Keil B", "C:\\B"}}},
  });
}

TEST(ScanInstalledTools, TextSizes) {
  // 259 units are the longest text that fits, since the NUL takes the last of 260. The cases below
  // put lengths on either side of that limit.
  const std::string s259(259, 'x');
  const std::string s260(260, 'y');
  std::string cn259;
  // Each character is three bytes, of which only the first is counted, so the whole string
  // measures 259 units.
  for (int i = 0; i < 259; ++i) cn259 += "\xe8\xbd\xaf";  // 软
  RunCases({
      {"259-byte DisplayName read whole",
       [&] {
         // The mark "J-Link V" is 8 characters long and substr(8) leaves 251, which makes 259
         // together.
         AddEntry(kRoot, "a", "J-Link V" + s259.substr(8), {{"InstallLocation", "C:\\JL"}});
       },
       {}, {{"J-Link V" + s259.substr(8), "C:\\JL"}}},
      {"260-byte DisplayName skips the entry",
       [&] { AddEntry(kRoot, "a", "J-Link V" + s260.substr(8), {{"InstallLocation", "C:\\JL"}}); }, {}},
      {"260-byte location makes the chain go on",
       [&] { AddEntry(kRoot, "a", "J-Link V1", {{"InstallLocation", s260}, {"LastInstallDir", s259}}); }, {},
       {{"J-Link V1", s259}}},
      {"string stored without its NUL gets one",
       [] {
         fake::SetString(Entry(kRoot, "a"), "DisplayName", "J-Link V2");
         // No NUL is found in the 8 bytes, so all of them are text; the field is zeroed before the
         // copy, which supplies the ending.
         fake::SetValue(Entry(kRoot, "a"), "InstallLocation", "C:\\NoNul");
       },
       {}, {{"J-Link V2", "C:\\NoNul"}}},
      {"260 bytes without a NUL count as missing",
       [&] {
         fake::SetString(Entry(kRoot, "a"), "DisplayName", "J-Link V3");
         fake::SetValue(Entry(kRoot, "a"), "InstallLocation", s260);
         fake::SetString(Entry(kRoot, "a"), "Directory", "C:\\Dir");
       },
       {}, {{"J-Link V3", "C:\\Dir"}}},
      // Counted in UTF-16 units, as the wide call reads them: 259 Chinese
      // characters are 777 bytes of UTF-8 and read whole; one outside the
      // Basic Multilingual Plane counts twice.
      {"259 Chinese characters read whole",
       [&] { AddEntry(kRoot, "a", "J-Link V1", {{"InstallLocation", cn259}}); }, {}, {{"J-Link V1", cn259}}},
      {"260 Chinese characters make the chain go on",
       [&] { AddEntry(kRoot, "a", "J-Link V1", {{"InstallLocation", cn259 + "\xe8\xbd\xaf"}, {"LastInstallDir", "C:\\B"}}); },
       {}, {{"J-Link V1", "C:\\B"}}},
      {"a character outside the BMP counts twice",
       [&] {
         // 258 characters and one that counts as two make 260 units, one too many, so
         // LastInstallDir is read instead.
         AddEntry(kRoot, "a", "J-Link V1",
                  {{"InstallLocation", cn259.substr(0, 258 * 3) + "\xf0\x9f\x98\x80"}, {"LastInstallDir", "C:\\B"}});
       },
       {}, {{"J-Link V1", "C:\\B"}}},
      {"a number becomes the text of its bytes up to a NUL",
       [] {
         fake::SetString(Entry(kRoot, "a"), "DisplayName", "J-Link V4");
         // The explicit length 4 keeps the zero bytes, which a plain literal would lose at its
         // first NUL.
         fake::SetValue(Entry(kRoot, "a"), "InstallLocation", std::string("C\0\0\0", 4));
       },
       {}, {{"J-Link V4", "C"}}},
  });
}

TEST(ScanInstalledTools, RootsAndArchitectures) {
  // Both product keys are empty, so each record comes from the entry's own InstallLocation and its
  // path tells which root was read.
  const auto bothViews = [] {
    AddEntry(kRoot, "k", "Keil 64", {{"InstallLocation", "C:\\K64"}});
    AddProduct(kRoot, "Keil 64", {});
    AddEntry(kRoot32, "k", "Keil 32", {{"InstallLocation", "C:\\K32"}});
    AddProduct(kRoot32, "Keil 32", {});
  };
  const Found both = {{"Keil 64", "C:\\K64"}, {"Keil 32", "C:\\K32"}};
  const Found nativeOnly = {{"Keil 64", "C:\\K64"}};
  RunCases({
      {"64-bit Windows (any program on it, a 32-bit one on ARM64 too) reads both roots, native first",
       [&] { bothViews(); }, both},
      {"32-bit Windows reads the first root only", [&] { bothViews(); fake::SetWindows64(false); }, nativeOnly},
      {"a root that cannot be opened says error once, the other still counts",
       [&] {
         bothViews();
         // The error is printed for the root that fails to open, and the scan then goes on to the
         // 32-bit one.
         fake::DenyOpen(kRoot);
       },
       {{"Keil 32", "C:\\K32"}}, {}, {}, "error\n"},
      {"first enumeration failing ends the root",
       [&] {
         bothViews();
         // Unlike a root that cannot be opened, a failed enumeration prints nothing, and the root
         // key must still be closed.
         fake::FailOperation(fake::Op::kEnumSubKey);
       },
       {}},
  });
}

TEST(ScanInstalledTools, SecondScanReplacesTheFirst) {
  fake::Reset();
  AddEntry(kRoot, "k", "Keil A", {{"InstallLocation", "C:\\A"}});
  AddProduct(kRoot, "Keil A", {});
  ScanInstalledTools();
  // Without a record from the first scan there would be nothing to replace, so the test stops
  // here.
  ASSERT_EQ(keilInstalls.size(), 1u);
  // This clears the fake registry and its transcript but not the global lists; Keil A can only
  // vanish through the second scan.
  fake::Reset();
  AddEntry(kRoot, "k", "Keil B", {{"InstallLocation", "C:\\B"}});
  AddProduct(kRoot, "Keil B", {});
  ScanInstalledTools();
  EXPECT_EQ(Listed(keilInstalls), (Found{{"Keil B", "C:\\B"}}));
  EXPECT_EQ(fake::Transcript(), "error\n") << "the second root is missing in this registry";
}

}  // namespace
}  // namespace discovery
