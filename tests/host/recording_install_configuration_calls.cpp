// The registration's calls as host_control_probe links them (in place of
// host/install_configuration_calls.cpp): every call is logged exactly as
// passed, then handed to Windows, whose answer is logged too. Where Wine
// cannot stand for Windows the unit answers as Windows does, and says so in
// the log:
// - levels 3 (delayed start) and 5 (SID type), which Wine refuses and every
//   Windows from Vista on takes for an own-process service, succeed unless
//   the file "probe.refuse" beside the probe names the level;
// - an account Wine does not know (1332) is found when "probe.accounts"
//   beside the probe has a line "NAME=SID";
// - granting a right fails with 5 (access denied) while "probe.refuse"
//   holds "rights".
// Lines:
//   config level=1 description=TEXT
//   config level=2 reset=S reboot=TEXT|null command=TEXT|null actions=N TYPE/DELAY,...
//   config level=3 delayed=B
//   config level=4 non-crash=B
//   config level=5 sid-type=N
//   config level=7 timeout=MS
//   config level=L result=R [windows=R]
//   create name=N display=D start=S binary=B dependencies=A;B|null account=A|null password=P|null result=R
//   change start=S binary=B dependencies=A;B|(none)|null account=A|null password=P|null display=D result=R
//   lookup name=N result=R sid=S
//   right has sid=S right=R result=E has=B
//   right add sid=S right=R result=E
//   dacl path=P result=E then one line per entry: ace type=T flags=F mask=0xM sid=S
#include "install_configuration_calls.h"
#include "probe_log.h"

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <cstring>
#include <cwchar>

#include <cstdio>
#include <string>

namespace {

std::string textOrNull(const char* text) { return text ? oneLine(text) : "null"; }

std::string fileText(const char* name) {
  std::string text;
  FILE* f = fopen(besideProbe(name).c_str(), "rb");
  if (!f) return text;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  return text;
}

bool refused(const std::string& what) {
  std::string text = " " + fileText("probe.refuse") + " ";
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text.find(" " + what + " ") != std::string::npos;
}

std::string sidText(void* sid) {
  char* text = nullptr;
  if (!sid || !ConvertSidToStringSidA(sid, &text)) return "invalid";
  std::string s = text;
  LocalFree(text);
  return s;
}

std::string dependencyList(const char* list) {
  if (!list) return "null";
  if (!*list) return "(none)";
  std::string text;
  for (const char* p = list; *p; p += strlen(p) + 1) text += (text.empty() ? "" : ";") + std::string(p);
  return text;
}

std::string describe(DWORD level, const void* info) {
  std::string line = "config level=" + std::to_string(level);
  switch (level) {
    case SERVICE_CONFIG_DESCRIPTION:
      return line + " description=" + textOrNull(static_cast<const SERVICE_DESCRIPTIONA*>(info)->lpDescription);
    case SERVICE_CONFIG_FAILURE_ACTIONS: {
      const SERVICE_FAILURE_ACTIONSA* a = static_cast<const SERVICE_FAILURE_ACTIONSA*>(info);
      line += " reset=" + std::to_string(a->dwResetPeriod) + " reboot=" + textOrNull(a->lpRebootMsg) +
              " command=" + textOrNull(a->lpCommand) + " actions=" + std::to_string(a->cActions) + " ";
      for (DWORD i = 0; i < a->cActions; ++i)
        line += (i ? "," : "") + std::to_string(a->lpsaActions[i].Type) + "/" +
                std::to_string(a->lpsaActions[i].Delay);
      return line;
    }
    case 3:
      // One BOOL: SERVICE_DELAYED_AUTO_START_INFO.
      return line + " delayed=" + std::to_string(*static_cast<const BOOL*>(info));
    case SERVICE_CONFIG_FAILURE_ACTIONS_FLAG:
      // One BOOL: SERVICE_FAILURE_ACTIONS_FLAG.
      return line + " non-crash=" + std::to_string(*static_cast<const BOOL*>(info));
    case 5:
      // One DWORD: SERVICE_SID_INFO.
      return line + " sid-type=" + std::to_string(*static_cast<const DWORD*>(info));
    case SERVICE_CONFIG_PRESHUTDOWN_INFO:
      // One DWORD: SERVICE_PRESHUTDOWN_INFO.
      return line + " timeout=" + std::to_string(*static_cast<const DWORD*>(info));
    default:
      return line + " unknown";
  }
}

}  // namespace

BOOL changeServiceConfig2(SC_HANDLE service, DWORD level, void* info) {
  probeLog(describe(level, info));
  BOOL changed = ChangeServiceConfig2A(service, level, info);
  std::string line = "config level=" + std::to_string(level) + " result=";
  if (level == 3 || level == 5) {
    BOOL windows = changed;
    changed = !refused(std::to_string(level));
    probeLog(line + std::to_string(changed) + " windows=" + std::to_string(windows));
    SetLastError(changed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    return changed;
  }
  probeLogAfterCall(line + std::to_string(changed));
  return changed;
}

SC_HANDLE createService(SC_HANDLE manager, const char* name, const char* displayName, DWORD startType,
                        const char* binaryPath, const char* dependencies, const char* account, const char* password) {
  SC_HANDLE service = CreateServiceA(manager, name, displayName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                     startType, SERVICE_ERROR_IGNORE, binaryPath, nullptr, nullptr, dependencies,
                                     account, password);
  probeLogAfterCall("create name=" + textOrNull(name) + " display=" + textOrNull(displayName) +
                    " start=" + std::to_string(startType) + " binary=" + textOrNull(binaryPath) +
                    " dependencies=" + dependencyList(dependencies) + " account=" + textOrNull(account) +
                    " password=" + textOrNull(password) + " result=" + (service ? "1" : "0"));
  return service;
}

BOOL changeServiceConfig(SC_HANDLE service, DWORD startType, const char* binaryPath, const char* dependencies,
                         const char* account, const char* password, const char* displayName) {
  BOOL changed = ChangeServiceConfigA(service, SERVICE_WIN32_OWN_PROCESS, startType, SERVICE_ERROR_IGNORE,
                                      binaryPath, nullptr, nullptr, dependencies, account, password, displayName);
  probeLogAfterCall("change start=" + std::to_string(startType) + " binary=" + textOrNull(binaryPath) +
                    " dependencies=" + dependencyList(dependencies) + " account=" + textOrNull(account) +
                    " password=" + textOrNull(password) + " display=" + textOrNull(displayName) +
                    " result=" + std::to_string(changed));
  return changed;
}

BOOL lookupAccountName(const char* name, void* sid, DWORD sidSize) {
  char domain[256];
  DWORD domainSize = sizeof domain;
  SID_NAME_USE use;
  DWORD size = sidSize;
  BOOL found = LookupAccountNameA(nullptr, name, sid, &size, domain, &domainSize, &use);
  DWORD error = found ? ERROR_SUCCESS : GetLastError();
  if (!found && error == ERROR_NONE_MAPPED) {
    std::string accounts = "\n" + fileText("probe.accounts") + "\n";
    size_t at = accounts.find("\n" + std::string(name) + "=");
    if (at != std::string::npos) {
      size_t start = at + strlen(name) + 2;
      std::string text = accounts.substr(start, accounts.find_first_of("\r\n", start) - start);
      PSID given = nullptr;
      if (ConvertStringSidToSidA(text.c_str(), &given) && GetLengthSid(given) <= sidSize) {
        CopySid(sidSize, sid, given);
        found = TRUE;
        error = ERROR_SUCCESS;
      }
      if (given) LocalFree(given);
    }
  }
  probeLog("lookup name=" + textOrNull(name) + " result=" + std::to_string(error) +
           " sid=" + (found ? sidText(sid) : "none"));
  SetLastError(error);
  return found;
}

namespace {

std::string narrow(const wchar_t* text) {
  std::string s;
  for (const wchar_t* c = text; *c; ++c) s += static_cast<char>(*c);
  return s;
}

}  // namespace

// The real calls, in the host's own file, under other names here: the
// unit replaces that file, so it makes the calls itself.
DWORD accountHasRight(void* sid, const wchar_t* right, bool* has) {
  *has = false;
  LSA_OBJECT_ATTRIBUTES attributes = {};
  LSA_HANDLE policy = nullptr;
  DWORD error = LsaNtStatusToWinError(LsaOpenPolicy(nullptr, &attributes, POLICY_LOOKUP_NAMES, &policy));
  if (error == ERROR_SUCCESS) {
    LSA_UNICODE_STRING* rights = nullptr;
    ULONG count = 0;
    error = LsaNtStatusToWinError(LsaEnumerateAccountRights(policy, sid, &rights, &count));
    if (error == ERROR_FILE_NOT_FOUND) error = ERROR_SUCCESS;
    for (ULONG i = 0; rights && i < count; ++i)
      if (rights[i].Length == wcslen(right) * sizeof(wchar_t) &&
          wmemcmp(rights[i].Buffer, right, rights[i].Length / sizeof(wchar_t)) == 0)
        *has = true;
    if (rights) LsaFreeMemory(rights);
    LsaClose(policy);
  }
  probeLog("right has sid=" + sidText(sid) + " right=" + narrow(right) + " result=" + std::to_string(error) +
           " has=" + (*has ? "1" : "0"));
  return error;
}

DWORD addAccountRight(void* sid, const wchar_t* right) {
  DWORD error = ERROR_ACCESS_DENIED;
  if (!refused("rights")) {
    LSA_OBJECT_ATTRIBUTES attributes = {};
    LSA_HANDLE policy = nullptr;
    error = LsaNtStatusToWinError(
        LsaOpenPolicy(nullptr, &attributes, POLICY_LOOKUP_NAMES | POLICY_CREATE_ACCOUNT, &policy));
    if (error == ERROR_SUCCESS) {
      LSA_UNICODE_STRING name;
      name.Buffer = const_cast<wchar_t*>(right);
      name.Length = name.MaximumLength = static_cast<USHORT>(wcslen(right) * sizeof(wchar_t));
      error = LsaNtStatusToWinError(LsaAddAccountRights(policy, sid, &name, 1));
      LsaClose(policy);
    }
  }
  probeLog("right add sid=" + sidText(sid) + " right=" + narrow(right) + " result=" + std::to_string(error));
  return error;
}

DWORD setDirectoryDacl(const char* path, ACL* dacl) {
  DWORD error = SetNamedSecurityInfoA(const_cast<char*>(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, dacl, nullptr);
  probeLog("dacl path=" + textOrNull(path) + " result=" + std::to_string(error));
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
    char mask[16];
    snprintf(mask, sizeof mask, "0x%lx", static_cast<unsigned long>(ace->Mask));
    probeLog("ace type=" + std::to_string(ace->Header.AceType) + " flags=" + std::to_string(ace->Header.AceFlags) +
             " mask=" + mask + " sid=" + sidText(&ace->SidStart));
  }
  return error;
}
