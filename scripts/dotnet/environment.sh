# Sourced before dotnet or pwsh runs: no telemetry, no first-run banner or
# update check, and their homes and caches (dotnet's, NuGet's, PowerShell's,
# which follow the XDG folders) in the cache folder, not in the user's home.
cache="${QUILLFORGE_CACHE:-$HOME/.cache/quillforge}"
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
export POWERSHELL_TELEMETRY_OPTOUT=1 POWERSHELL_UPDATECHECK=Off
export DOTNET_CLI_HOME="$cache/dotnet-home"
export NUGET_PACKAGES="$cache/dotnet-home/nuget-packages"
export NUGET_HTTP_CACHE_PATH="$cache/dotnet-home/nuget-http-cache"
export XDG_CONFIG_HOME="$cache/dotnet-home/config" XDG_DATA_HOME="$cache/dotnet-home/data" \
  XDG_CACHE_HOME="$cache/dotnet-home/cache"
