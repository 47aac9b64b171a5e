// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows side of the model files' guard (core/model_guard.cpp), run under
// Wine: which files a MathProg model may open given an allowed folder, with
// the names Windows has and Linux does not (backslashes, devices, streams,
// drive letters, trailing dots). The recorded runs compare a read's outcome
// with Linux's, so they can hold only names both systems read alike; this
// program checks the rest.
//
//   kestrovan-guard-check          (in a folder holding in/, in/sub/, in/data.csv,
//                                   out/secret.csv and the links in/link.csv to
//                                   out/secret.csv and in/dirlink to out, made by
//                                   natives/guard-check.sh)
//
// The links are Unix symlinks, which Wine follows as Windows follows its own
// links. A link whose target is gone is left out: Wine hides it from every
// Windows call (GetFileAttributes, FindFirstFile), where Windows shows the link
// itself, which the guard then refuses.
//
// Prints one line per case and "N of M cases as expected"; exits 1 if any case
// is not.
#include <cstdio>
#include <string>

#include "model_guard.h"

int main() {
    const std::string folder = kestrovan::resolveFolder("in");
    int failures = 0, count = 0;
    const auto check = [&](bool ok, const std::string& what) {
        ++count;
        if (!ok) ++failures;
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    };
    check(!folder.empty(), "the folder 'in' resolves: " + folder);
    check(kestrovan::resolveFolder("in/sub/..") == folder, "'in/sub/..' resolves to the same folder");
    check(kestrovan::resolveFolder("in\\sub\\..") == folder, "'in\\sub\\..' resolves to the same folder");
    check(kestrovan::resolveFolder("in/data.csv").empty(), "a file is not a folder");
    check(kestrovan::resolveFolder("in/missing").empty(), "a missing folder does not resolve");
    check(kestrovan::resolveFolder("NUL").empty(), "a device is not a folder");
    check(kestrovan::resolveFolder("in/dirlink") != folder && !kestrovan::resolveFolder("in/dirlink").empty(),
          "a link to a folder resolves to its target");

    struct Case {
        const char* fname;
        const char* mode;
        bool allowed;
    };
    const Case cases[] = {
        {"in/data.csv", "r", true},
        {"in\\data.csv", "r", true},
        {"in/new.csv", "w", true},
        {"in\\sub\\new.txt", "a", true},
        {"in/sub/../data.csv", "r", true},
        {"in/DATA.CSV", "r", true},  // the same file: Windows names ignore case
        {"in/../out/secret.csv", "r", false},
        {"in/link.csv", "r", false},
        {"in/dirlink/secret.csv", "w", false},
        {"in/dirlink/new.csv", "w", false},
        {"in\\..\\out\\secret.csv", "w", false},
        {"out/secret.csv", "r", false},
        {"in/..", "w", false},
        {"in/.", "w", false},
        {"in/", "w", false},
        {"in/sub", "w", false},
        {"in/missing/x.csv", "w", false},
        {"in/NUL", "w", false},
        {"in/nul.txt", "w", false},
        {"in/CON", "r", false},
        {"in/com1", "w", false},
        {"in/LPT9.csv", "w", false},
        {"in/aux .csv", "w", false},
        {"in/data.csv:stream", "w", false},
        {"in/new.csv.", "w", false},
        {"in/new.csv ", "w", false},
        {"C:in/data.csv", "r", false},
        {"C:\\windows\\win.ini", "r", false},
        {"\\\\?\\C:\\windows\\win.ini", "r", false},
    };
    for (const Case& c : cases) {
        const std::string why = kestrovan::refuseModelFile(folder, c.fname, c.mode, "in");
        check(c.allowed == why.empty(), std::string(c.fname) + " (" + c.mode + "): " +
                                            (why.empty() ? std::string("allowed") : why));
    }
    // The same file by its absolute name (the resolved folder without its "\\?\" prefix).
    if (folder.compare(0, 4, "\\\\?\\") == 0) {
        const std::string absolute = folder.substr(4) + "\\data.csv";
        const std::string why = kestrovan::refuseModelFile(folder, absolute, "r", "in");
        check(why.empty(), absolute + " (r): " + (why.empty() ? std::string("allowed") : why));
    }
    // Without a folder nothing is allowed.
    check(!kestrovan::refuseModelFile("", "in/data.csv", "r").empty(), "no folder: in/data.csv refused");
    std::printf("%d of %d cases as expected\n", count - failures, count);
    return failures == 0 ? 0 : 1;
}
