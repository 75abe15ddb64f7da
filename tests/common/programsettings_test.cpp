/*
 * Checks the program's settings: the built-in defaults and what Velora.ini in a given folder
 * changes in them. Load starts from a folder path ending in a slash, and a setting the file leaves
 * out or leaves blank keeps its default. The fixture gives each test its own temporary folder, so
 * a test that writes no file sees the missing-file case.
 */
#include "common/programsettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/gbk.h"

namespace {

TEST(ProgramSettings, DefaultsPointAtTheLocalService) {
  const ProgramSettings s = ProgramSettings::Defaults();
  for (const QString& base : {s.portalBase, s.miniSiteBase, s.serviceSiteBase}) {
    EXPECT_TRUE(base.startsWith("http://127.0.0.1:8080/")) << base.toStdString();
    EXPECT_TRUE(base.endsWith('/'));
  }
  // 128 hex digits are 64 bytes, the same size that GenerateAddressKey gives for both halves of a
  // key.
  EXPECT_EQ(s.addressModulusHex.size(), 128);
  EXPECT_EQ(s.addressExponentHex.size(), 128);
  EXPECT_EQ(s.passwordKey.size(), 3);
}

class ProgramSettingsFile : public ::testing::Test {
 protected:
  QString Folder() const { return folder.path() + "/"; }
  // Writes the text as GBK bytes. The ASSERT returns from this helper only, so a test goes on
  // after a failed open.
  void Write(const QString& text) {
    QFile file(Folder() + "Velora.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(text));
  }
  QTemporaryDir folder;
};

TEST_F(ProgramSettingsFile, AMissingFileGivesTheDefaults) {
  const ProgramSettings loaded = ProgramSettings::Load(Folder());
  const ProgramSettings defaults = ProgramSettings::Defaults();
  EXPECT_EQ(loaded.portalBase, defaults.portalBase);
  EXPECT_EQ(loaded.miniSiteBase, defaults.miniSiteBase);
  EXPECT_EQ(loaded.addressModulusHex, defaults.addressModulusHex);
  EXPECT_EQ(loaded.passwordKey, defaults.passwordKey);
}

TEST_F(ProgramSettingsFile, TheFileOverridesWhatItNames) {
  Write(
      "[Web]\r\nPortal=http://example.test\r\nMiniSite=http://mini.test/x/\r\n"
      "ServiceSite=\r\n[Keys]\r\nAddressModulus=ABCD\r\nPasswordKey=KeY\r\n");
  const ProgramSettings s = ProgramSettings::Load(Folder());
  const ProgramSettings defaults = ProgramSettings::Defaults();
  EXPECT_EQ(s.portalBase, "http://example.test/");  // the slash is added
  EXPECT_EQ(s.miniSiteBase, "http://mini.test/x/");
  EXPECT_EQ(s.serviceSiteBase, defaults.serviceSiteBase);  // blank keeps the default
  EXPECT_EQ(s.addressModulusHex, "ABCD");
  EXPECT_EQ(s.addressExponentHex, defaults.addressExponentHex);
  EXPECT_EQ(s.passwordKey, "KeY");
}

}  // namespace
