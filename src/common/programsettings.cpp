#include "common/programsettings.h"

#include "common/gbk.h"
#include "common/inifile.h"

namespace {

// The local service of ./run; its web service serves each site under its
// own folder.
const char kDefaultPortal[] = "http://127.0.0.1:8080/";
const char kDefaultMiniSite[] = "http://127.0.0.1:8080/mini/";
const char kDefaultServiceSite[] = "http://127.0.0.1:8080/service/";

// The public half of the key the stored address paths were made with
// (tools/encipherpath); its private half is kept off the program.
const char kDefaultAddressModulus[] =
    "9865C57593BFDDF012F9B6C879927DCA736B15BCA0F04D92C078F73ED663DBDF"
    "88A6E1C1BC80197EA7DEA9A9CB67088C0636A9959DF63EF6521CC6117800314D";
const char kDefaultAddressExponent[] =
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000010001";

const char kDefaultPasswordKey[] = "Qzk";

QString WithSlash(QString address) {
  if (!address.endsWith('/')) address += '/';
  return address;
}

// A value that is missing or blank keeps the default.
QString Read(const IniFile& ini, const char* section, const char* key, const QString& def) {
  const QString value = ini.ReadString(section, key).trimmed();
  return value.isEmpty() ? def : value;
}

}  // namespace

ProgramSettings ProgramSettings::Defaults() {
  ProgramSettings s;
  s.portalBase = kDefaultPortal;
  s.miniSiteBase = kDefaultMiniSite;
  s.serviceSiteBase = kDefaultServiceSite;
  s.addressModulusHex = kDefaultAddressModulus;
  s.addressExponentHex = kDefaultAddressExponent;
  s.passwordKey = kDefaultPasswordKey;
  return s;
}

ProgramSettings ProgramSettings::Load(const QString& appPath) {
  ProgramSettings s = Defaults();
  const IniFile ini(appPath + "Velora.ini");
  s.portalBase = WithSlash(Read(ini, "Web", "Portal", s.portalBase));
  s.miniSiteBase = WithSlash(Read(ini, "Web", "MiniSite", s.miniSiteBase));
  s.serviceSiteBase = WithSlash(Read(ini, "Web", "ServiceSite", s.serviceSiteBase));
  s.addressModulusHex = Read(ini, "Keys", "AddressModulus", s.addressModulusHex);
  s.addressExponentHex = Read(ini, "Keys", "AddressExponent", s.addressExponentHex);
  s.updatePublicKeyHex = Read(ini, "Keys", "UpdatePublicKey", {});
  const QString passwordKey = Read(ini, "Keys", "PasswordKey", {});
  if (!passwordKey.isEmpty()) s.passwordKey = gbk::encode(passwordKey);
  return s;
}
