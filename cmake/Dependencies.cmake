# abseil LTS 20220623 built by scripts/install_deps.sh (std::string_view,
# old string ABI, shared); never the distribution's, which differs in all
# three.
set(SORVANE_ABSL_PREFIX
    "$ENV{HOME}/.cache/sorvane/abseil-20220623-cxx17-oldabi-shared"
    CACHE PATH "Install prefix of the abseil build made by install_deps.sh")
find_package(absl CONFIG REQUIRED PATHS "${SORVANE_ABSL_PREFIX}"
             NO_DEFAULT_PATH)

find_package(glog 0.6 CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)

# GoogleTest from Debian's sources, compiled with our string ABI.
set(SORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
