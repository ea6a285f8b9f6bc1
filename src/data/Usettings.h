// Every key of the settings file filename.ini with its section and its readers' default,
// and the one rule by which a control's value is written back.
#pragma once

#include "ini/IniFile.h"

#include <QString>

namespace Usettings {

struct TextKey { const char *section; const char *key; const char *def; };
struct IntKey { const char *section; const char *key; int def; };
struct BoolKey { const char *section; const char *key; bool def; };

// Section Sys.
inline constexpr TextKey top1{ "Sys", "top1", "" };            // company name on bills and reports
inline constexpr TextKey top2{ "Sys", "top2", "" };            // company telephone
inline constexpr TextKey top3{ "Sys", "top3", "" };            // company address
inline constexpr TextKey filename{ "Sys", "filename", "" };    // the main window's caption
inline constexpr IntKey CGJHJL{ "Sys", "CGJHJL", 0 };          // purchase list range: 0 all, 1 today, 2 month, 3 year
inline constexpr IntKey XSCHJL{ "Sys", "XSCHJL", 0 };          // sales list range
inline constexpr IntKey DBJL{ "Sys", "DBJL", 0 };              // transfer list range
inline constexpr IntKey RBKJZDYXSOFT{ "Sys", "RBKJZDYXSOFT", 0 }; // 0 start at logon, 1 do not
inline constexpr IntKey RBYGTC{ "Sys", "RBYGTC", 0 };          // basis of the staff commission
inline constexpr IntKey RBYGTCSJD{ "Sys", "RBYGTCSJD", 1 };    // period of the staff commission
inline constexpr TextKey EdYGTCBL{ "Sys", "EdYGTCBL", "0.05" }; // commission rate
inline constexpr IntKey XSFS{ "Sys", "XSFS", 0 };              // monthly chart: 0 bars, 1 lines
inline constexpr BoolKey XSNR1{ "Sys", "XSNR1", true };
inline constexpr BoolKey XSNR2{ "Sys", "XSNR2", false };
inline constexpr BoolKey XSNR3{ "Sys", "XSNR3", false };
inline constexpr IntKey DAYXSFS{ "Sys", "DAYXSFS", 0 };        // daily chart: 0 bars, 1 lines
inline constexpr BoolKey DAYXSNR1{ "Sys", "DAYXSNR1", true };
inline constexpr BoolKey DAYXSNR2{ "Sys", "DAYXSNR2", false };
inline constexpr BoolKey DAYXSNR3{ "Sys", "DAYXSNR3", false };
// The sales-cost switch reads False in the stock query and True in its own check box.
inline constexpr BoolKey XSCB{ "Sys", "XSCB", false };
inline constexpr BoolKey XSCBBox{ "Sys", "XSCB", true };
inline constexpr BoolKey kcbj{ "Sys", "kcbj", true };          // stock alarm of the stock sheet
inline constexpr TextKey kcsl{ "Sys", "kcsl", "1" };           // its threshold
inline constexpr BoolKey GCKkcbj{ "Sys", "GCKkcbj", true };    // stock alarm per warehouse
inline constexpr TextKey gckkcsl{ "Sys", "gckkcsl", "1" };     // its threshold (keys compare without case)

// Where this build fetches its news page and which programs its tools start; empty means
// no news and the usual defaults.
inline constexpr TextKey NewsAddress{ "Sys", "NewsAddress", "" };
inline constexpr TextKey CalcCommand{ "Sys", "CalcCommand", "" };
inline constexpr TextKey CalendarCommand{ "Sys", "CalendarCommand", "" };
inline constexpr TextKey UpdateCommand{ "Sys", "UpdateCommand", "" };

// Section dx: the SMS account's company details; their default is what the box already shows.
inline constexpr TextKey Edt_EntName{ "dx", "Edt_EntName", "" };
inline constexpr TextKey Edt_LinkName{ "dx", "Edt_LinkName", "" };
inline constexpr TextKey Edt_LinkPhone{ "dx", "Edt_LinkPhone", "" };
inline constexpr TextKey Edt_LinkMobile{ "dx", "Edt_LinkMobile", "" };
inline constexpr TextKey Edt_Email{ "dx", "Edt_Email", "" };
inline constexpr TextKey Edt_Address{ "dx", "Edt_Address", "" };
inline constexpr TextKey Edt_PostCode{ "dx", "Edt_PostCode", "" };
// What sends the messages: "none" (no SMS equipment) or "modem" (Gammu's SMS daemon, whose
// configuration file SmsdConfig names).
inline constexpr TextKey SmsGateway{ "dx", "SmsGateway", "none" };
inline constexpr TextKey SmsdConfig{ "dx", "SmsdConfig", "" };

QString iniPath();   // filename.ini in the program folder

QString read(const IniFile &ini, const TextKey &k);
int read(const IniFile &ini, const IntKey &k);
bool read(const IniFile &ini, const BoolKey &k);

// A control's value goes back only when it differs from what the file holds; with no file yet
// it is written without comparing.
void writeBack(IniFile &ini, const TextKey &k, const QString &value);
void writeBack(IniFile &ini, const IntKey &k, int value);
void writeBack(IniFile &ini, const BoolKey &k, bool value);

} // namespace Usettings
