#include "ToolOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool ParseInt(const std::string& s, int lo, int hi, int& value) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

const struct {
    const char* name;
    Mode mode;
} kModes[] = {{"forward", Mode::kForward},
              {"display", Mode::kDisplay},
              {"wrap", Mode::kWrap},
              {"back", Mode::kBack},
              {"stages", Mode::kStages}};

bool ParseMode(const std::string& s, Mode& mode) {
    for (const auto& m : kModes) {
        if (s == m.name) {
            mode = m.mode;
            return true;
        }
    }
    return false;
}

const char* ModeName(Mode mode) {
    for (const auto& m : kModes) {
        if (m.mode == mode) return m.name;
    }
    return "";
}

// An option: its short and long names, and what it takes: nothing (a flag), a value (the next
// argument, or attached: "-g1", "--grade=1"), or, given alone, the value of alone (a value of
// its own only attached: "--page-numbers=top").
struct OptionName {
    const char* shortName;
    const char* longName;
    bool value;
    const char* alone;
};

const OptionName kOptions[] = {
    {"-g", "--grade", true, nullptr},    {"-c", "--cells", true, nullptr},
    {"-l", "--lines", true, nullptr},    {"-f", "--format", true, nullptr},
    {"-e", "--encoding", true, nullptr}, {"-i", "--input", true, nullptr},
    {"-o", "--output", true, nullptr},   {"", "--page-numbers", true, "bottom"},
    {"", "--lang", true, nullptr},       {"", "--upper", false, nullptr},
    {"-v", "--verbose", false, nullptr}, {"-a", "--text", false, nullptr},
    {"-h", "--help", false, nullptr},    {"", "--version", false, nullptr},
};

const OptionName* FindOption(const std::string& name) {
    for (const OptionName& o : kOptions) {
        if (name == o.longName || (o.shortName[0] != 0 && name == o.shortName)) return &o;
    }
    return nullptr;
}

// Takes the value of one option; false with the message in error.
bool TakeValue(const std::string& name, const std::string& value, Options& opt,
               std::string& error) {
    if (name == "--grade") {
        if (ParseInt(value, 0, 1, opt.grade)) return true;
        error = "--grade must be 0 or 1, not '" + value + "'";
    } else if (name == "--cells") {
        if (ParseInt(value, 1, 1000, opt.cells)) return true;
        error = "--cells must be a number from 1 to 1000, not '" + value + "'";
    } else if (name == "--lines") {
        if (ParseInt(value, 1, 1000, opt.lines)) return true;
        error = "--lines must be a number from 1 to 1000, not '" + value + "'";
    } else if (name == "--format") {
        static const struct {
            const char* name;
            Form form;
        } kForms[] = {{"unicode", Form::kUnicode},
                      {"ascii", Form::kAscii},
                      {"hex", Form::kHex},
                      {"brf", Form::kBrf}};
        for (const auto& f : kForms) {
            if (value == f.name) {
                opt.form = f.form;
                return true;
            }
        }
        error = "--format must be unicode, ascii, brf or hex, not '" + value + "'";
    } else if (name == "--encoding") {
        if (ParseEncoding(value, opt.encoding)) return true;
        error = "--encoding must be utf-8 or cp949 (euc-kr), not '" + value + "'";
    } else if (name == "--input") {
        opt.inputs.push_back(value);
        return true;
    } else if (name == "--output") {
        if (!value.empty()) {
            opt.output = value;
            return true;
        }
        error = "--output needs a file name";
    } else if (name == "--lang") {
        if (value == "auto" || value == "ko" || value == "en") {
            opt.language = value == "ko"   ? Language::kKorean
                           : value == "en" ? Language::kEnglish
                                           : Language::kAuto;
            return true;
        }
        error = "--lang must be auto, ko or en, not '" + value + "'";
    } else if (name == "--page-numbers") {
        if (value == "bottom" || value == "top") {
            opt.pageNumbers = value == "top" ? PageNumbers::kTop : PageNumbers::kBottom;
            return true;
        }
        error = "--page-numbers takes bottom or top, not '" + value + "'";
    }
    return false;
}

bool Given(const Options& opt, const std::string& name) {
    for (const std::string& g : opt.given) {
        if (g == name) return true;
    }
    return false;
}

// The options that the mode and form leave unused, and the other combinations they refuse.
bool CheckUse(const Options& opt, std::string& error) {
    const bool back = opt.mode == Mode::kBack;
    const bool brfPages = opt.form == Form::kBrf && !back;
    const std::string mode = ModeName(opt.mode);
    if (opt.form == Form::kBrf && opt.mode == Mode::kStages) {
        error = "stages does not write -f brf; write pages with forward -f brf";
        return false;
    }
    if (Given(opt, "--cells") &&
        !(opt.mode == Mode::kWrap || opt.mode == Mode::kStages || brfPages)) {
        error = "--cells is not used by " + mode +
                ": it sets the line width of wrap, stages and -f brf";
        return false;
    }
    if (brfPages && opt.Cells() < 10) {
        error = "-f brf needs lines of at least 10 cells, not " + std::to_string(opt.Cells());
        return false;
    }
    for (const char* name : {"--lines", "--page-numbers"}) {
        if (Given(opt, name) && !brfPages) {
            error = std::string(name) + " is used only by the pages of -f brf" +
                    (back ? " (back reads a BRF file line by line)" : "");
            return false;
        }
    }
    if (opt.pageNumbers != PageNumbers::kNone && opt.lines < 2) {
        error = "--page-numbers needs pages of at least 2 lines";
        return false;
    }
    if (Given(opt, "--upper") && !(opt.form == Form::kAscii && !back)) {
        error = opt.form == Form::kBrf ? "--upper is not needed: -f brf is always upper case"
                : back ? "--upper is not used by back: it reads braille ASCII in either case"
                       : "--upper is used only when braille ASCII is written (-f ascii)";
        return false;
    }
    if (Given(opt, "--lang") && !(back && opt.form != Form::kHex)) {
        error = back ? "--lang is not used with -f hex: braille code tells its language"
                     : "--lang is used only by back, reading cells";
        return false;
    }
    if (Given(opt, "--text") && !opt.text.empty()) {
        error =
            "--text is used only when reading files or standard input: the words of TEXT are "
            "read as text";
        return false;
    }
    if (opt.mode == Mode::kStages && opt.encoding == Encoding::kCp949 &&
        opt.form == Form::kUnicode) {
        error =
            "stages with -e cp949 writes its cells as -f ascii or -f hex (Unicode braille "
            "has no CP949 form)";
        return false;
    }
    return true;
}

}  // namespace

std::string ShellWord(const std::string& word) {
    if (word.empty()) return "''";
    bool safe = true;
    for (unsigned char c : word) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c >= 0x80 || std::string("-_./=:,+@%").find(static_cast<char>(c)) != std::string::npos;
        safe = safe && plain;
    }
    if (safe) return word;
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string CommandLine(const std::vector<std::string>& args) {
    std::string line = "braille";
    for (const std::string& a : args) line += " " + ShellWord(a);
    return line;
}

std::vector<std::string> WithOption(const std::vector<std::string>& args,
                                    const std::string& shortName, const std::string& longName,
                                    const std::string& value) {
    std::vector<std::string> out;
    if (!value.empty()) out = {shortName, value};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            out.insert(out.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        if (a == shortName || a == longName) {
            ++i;  // and its value
            continue;
        }
        if (a.compare(0, longName.size() + 1, longName + "=") == 0 ||
            (a.size() > 2 && a.compare(0, 2, shortName) == 0))
            continue;
        out.push_back(a);
    }
    return out;
}

bool ParseArgs(const std::vector<std::string>& args, Options& opt, std::string& error) {
    // Options may come anywhere before "--"; the other words are the mode and TEXT.
    std::vector<std::string> optionArgs, words;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (!options || a.size() < 2 || a[0] != '-') {
            words.push_back(a);
            continue;
        }
        std::string name = a, value;
        bool attached = false;
        if (a.compare(0, 2, "--") == 0) {
            const size_t eq = a.find('=');
            if (eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                attached = true;
            }
        } else if (a.size() > 2) {
            name = a.substr(0, 2);
            value = a.substr(2);
            attached = true;
        }
        const OptionName* o = FindOption(name);
        if (o == nullptr) {
            error = "unknown option '" + a + "'";
            return false;
        }
        optionArgs.push_back(a);
        const std::string longName = o->longName;
        opt.given.push_back(longName);
        if (!o->value) {
            if (attached) {
                error = "option '" + name + "' takes no value";
                return false;
            }
            opt.help = opt.help || longName == "--help";
            opt.version = opt.version || longName == "--version";
            opt.upper = opt.upper || longName == "--upper";
            opt.verbose = opt.verbose || longName == "--verbose";
            opt.asText = opt.asText || longName == "--text";
            continue;
        }
        if (!attached && o->alone != nullptr) {
            value = o->alone;
        } else if (!attached) {
            if (i + 1 >= args.size()) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            value = args[++i];
            optionArgs.push_back(value);
        }
        if (!TakeValue(longName, value, opt, error)) return false;
    }
    if (opt.help || opt.version) return true;

    // "-" alone is standard input in the default mode.
    if (words.size() == 1 && words[0] == "-") {
        opt.inputs.push_back("-");
        words.clear();
    }
    if (!words.empty()) {
        if (!ParseMode(words[0], opt.mode)) {
            std::vector<std::string> hint = optionArgs;
            hint.push_back("forward");
            bool dash = false;
            for (const std::string& w : words) dash = dash || (w.size() > 1 && w[0] == '-');
            if (dash) hint.push_back("--");
            hint.insert(hint.end(), words.begin(), words.end());
            error = "unknown mode '" + words[0] +
                    "' (forward, display, wrap, back or stages)\nTo translate it, write: " +
                    CommandLine(hint);
            return false;
        }
        opt.text.assign(words.begin() + 1, words.end());
    }
    // A TEXT of "-" alone is standard input.
    if (opt.text.size() == 1 && opt.text[0] == "-") {
        opt.text.clear();
        opt.inputs.push_back("-");
    }
    if (!opt.inputs.empty() && !opt.text.empty()) {
        error = "give TEXT or --input, not both";
        return false;
    }
    return CheckUse(opt, error);
}
