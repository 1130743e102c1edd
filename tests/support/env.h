// Guards for the environment of a test or a benchmark: a variable set or unset for the life of the
// guard, and the locale variables (the French workstation the program is written for).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kxtest {

// Sets (or, with no value, unsets) an environment variable for the life of the guard; the former
// value, or its absence, comes back after.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<QString> value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

// The locale variables for the life of the guard: LC_ALL, LC_NUMERIC and LANG unset, then LC_ALL
// set to Locale when one is given ("fr_FR.UTF-8"); all three restored after.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* locale)
        : lang_("LANG", std::nullopt),
          numeric_("LC_NUMERIC", std::nullopt),
          all_("LC_ALL", locale ? std::optional<QString>(QString::fromLatin1(locale)) : std::nullopt)
    {
    }

private:
    EnvGuard lang_;
    EnvGuard numeric_;
    EnvGuard all_;
};

}  // namespace kxtest
