// The headers nearly every GoogleTest file includes, compiled once per tree
// as the test programs' precompiled header: parsing them was about a third
// of the time each test file took to compile.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
