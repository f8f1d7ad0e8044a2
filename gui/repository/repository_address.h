#pragma once

#include <QString>

namespace zelt {

class AppContext;

// The repository service's address, kept in the settings file under "SettingForm/RepositoryUrl"
// and edited on the settings window's page "Подключение и прошивка". By default a service on
// this machine.
inline constexpr const char* kRepositoryAddressKey = "SettingForm/RepositoryUrl";
inline constexpr const char* kDefaultRepositoryAddress = "http://127.0.0.1:8080";

[[nodiscard]] QString repositoryAddress(AppContext& app);
// An empty text stores nothing and brings back the default.
void setRepositoryAddress(AppContext& app, const QString& address);

}  // namespace zelt
