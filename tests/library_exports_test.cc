// The built library, opened the way a host opens it, exports every member
// of the 15 map instantiations under their mangled names (old std::string
// ABI: std::string mangles as "Ss"). A host that binds by name alone can
// create, use and destroy a map through these symbols. It exports the
// type information of the exceptions that leave it, and nothing of the
// operator's internals (qorv::functor and the namespaces below it).

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "absl/hash/hash.h"
#include "framework/feature_op.h"
#include "gtest/gtest.h"
#include "nlohmann/json.hpp"
#include "store_map/fs_map.h"
#include "support/elf_file.h"

namespace {

using featurestore::type::fs_map;

// Constructors: "from array" takes (const long*, unsigned long, const V*),
// "from bytes" (const long*, unsigned long, const unsigned char*,
// const unsigned int*); "complete" is the C1 entry, "base" the C2 one.
struct MemberSymbols {
  // C1 constructor over a typed value array. The test only checks that it resolves; only the
  // byte-based constructor is ever called.
  const char* ctor_from_array_complete;
  // Checked only for presence, like every other name the usage test does not call.
  const char* ctor_from_array_base;
  // The one constructor the usage test calls, with hash, count, value-byte and offset arguments
  // laid out in that test.
  const char* ctor_from_bytes_complete;
  const char* ctor_from_bytes_base;
  // D0 and D2 are only checked for presence. The usage test destroys through D1 because its object
  // lives in a stack buffer, and under the Itanium rules the deleting form would also release the
  // storage through operator delete.
  const char* dtor_deleting;             // D0
  const char* dtor_complete;             // D1
  const char* dtor_base;                 // D2
  // Every lookup member below is const in its mangled name (the NK prefix). The usage test
  // therefore calls them through function pointers whose object argument is a const void*.
  const char* size;
  // count takes its key as a const long& in every instantiation, text-keyed ones included, the
  // same type as the key array the constructors take.
  const char* count;
  // at and operator[] also take a const long& key; only their presence is checked.
  const char* at;
  const char* subscript;
  // getKey and getValue take a const unsigned long& position, while getValueAt takes it by value.
  // The usage test reads position 2 through getKey.
  const char* get_key;
  const char* get_value;
  const char* get_value_at;
  // The five getHash overloads carry no const qualifier and are called with no object, matching
  // the HashLong and HashString pointer types below. Every instantiation exports all five,
  // whatever its key type.
  const char* hash_string;
  const char* hash_string_view;
  const char* hash_c_string;
  const char* hash_int;
  const char* hash_long;
  // Symbol of the virtual table. Its address is the table's start, two slots before the address an
  // object's vtable pointer holds.
  const char* vtable;
  // Symbol of the type_info object. It is resolved as data and compared with the test's own
  // typeid.
  const char* type_info;

  // Lists the 21 names in declaration order for the resolve-everything test. A field added to the
  // struct but not here goes unchecked.
  std::vector<const char*> all() const {
    return {ctor_from_array_complete, ctor_from_array_base,
            ctor_from_bytes_complete, ctor_from_bytes_base,
            dtor_deleting, dtor_complete, dtor_base, size, count, at,
            subscript, get_key, get_value, get_value_at, hash_string,
            hash_string_view, hash_c_string, hash_int, hash_long, vtable,
            type_info};
  }
};

// One instantiation. The label names it in failure traces, text_keys picks the hash behaviour
// expected, and type is this test binary's own typeid for the same class.
struct Instantiation {
  const char* label;
  // True for the five string_view-keyed maps, whose hash members work on text.
  bool text_keys;
  // Points at the test's type_info, which is compared by value, never by address, with the
  // library's.
  const std::type_info* type;
  MemberSymbols symbols;
};

// Copied from `nm -D --defined-only libsorvane.so`.
const Instantiation kInstantiations[] = {
    {"fs_map<std::string_view, std::string_view>", true,
     &typeid(fs_map<std::string_view, std::string_view>),
     {"_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_EC1EPKlmPKS5_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_EC2EPKlmPKS5_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_EC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_EC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_ED0Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_ED1Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_ED2Ev",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E4sizeEv",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E5countERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E2atERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_EixERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E8getValueERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E10getValueAtEm",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E7getHashERKSs",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E7getHashERKS5_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E7getHashEPKc",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E7getHashERKi",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_E7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_EE",
      "_ZTIN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEES5_EE"}},
    {"fs_map<std::string_view, int>", true,
     &typeid(fs_map<std::string_view, int>),
     {"_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiEC1EPKlmPKi",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiEC2EPKlmPKi",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiED0Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiED1Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiED2Ev",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE4sizeEv",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE5countERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE2atERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiEixERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE7getHashERKS5_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE7getHashERKi",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiEE",
      "_ZTIN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEiEE"}},
    {"fs_map<std::string_view, long>", true,
     &typeid(fs_map<std::string_view, long>),
     {"_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElEC1EPKlmS8_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElEC2EPKlmS8_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElED0Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElED1Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElED2Ev",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE4sizeEv",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE5countERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE2atERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElEixERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE7getHashERKS5_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE7getHashERKi",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElEE",
      "_ZTIN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEElEE"}},
    {"fs_map<std::string_view, float>", true,
     &typeid(fs_map<std::string_view, float>),
     {"_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfEC1EPKlmPKf",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfEC2EPKlmPKf",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfED0Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfED1Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfED2Ev",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE4sizeEv",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE5countERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE2atERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfEixERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE7getHashERKS5_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE7getHashERKi",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfEE",
      "_ZTIN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEfEE"}},
    {"fs_map<std::string_view, double>", true,
     &typeid(fs_map<std::string_view, double>),
     {"_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdEC1EPKlmPKd",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdEC2EPKlmPKd",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdED0Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdED1Ev",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdED2Ev",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE4sizeEv",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE5countERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE2atERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdEixERKl",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE7getHashERKS5_",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE7getHashERKi",
      "_ZN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdEE",
      "_ZTIN12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_traitsIcEEdEE"}},
    {"fs_map<int, int>", false,
     &typeid(fs_map<int, int>),
     {"_ZN12featurestore4type6fs_mapIiiEC1EPKlmPKi",
      "_ZN12featurestore4type6fs_mapIiiEC2EPKlmPKi",
      "_ZN12featurestore4type6fs_mapIiiEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIiiEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIiiED0Ev",
      "_ZN12featurestore4type6fs_mapIiiED1Ev",
      "_ZN12featurestore4type6fs_mapIiiED2Ev",
      "_ZNK12featurestore4type6fs_mapIiiE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIiiE5countERKl",
      "_ZNK12featurestore4type6fs_mapIiiE2atERKl",
      "_ZNK12featurestore4type6fs_mapIiiEixERKl",
      "_ZNK12featurestore4type6fs_mapIiiE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIiiE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIiiE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIiiE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIiiE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIiiE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIiiE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIiiE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIiiEE",
      "_ZTIN12featurestore4type6fs_mapIiiEE"}},
    {"fs_map<int, long>", false,
     &typeid(fs_map<int, long>),
     {"_ZN12featurestore4type6fs_mapIilEC1EPKlmS4_",
      "_ZN12featurestore4type6fs_mapIilEC2EPKlmS4_",
      "_ZN12featurestore4type6fs_mapIilEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIilEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIilED0Ev",
      "_ZN12featurestore4type6fs_mapIilED1Ev",
      "_ZN12featurestore4type6fs_mapIilED2Ev",
      "_ZNK12featurestore4type6fs_mapIilE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIilE5countERKl",
      "_ZNK12featurestore4type6fs_mapIilE2atERKl",
      "_ZNK12featurestore4type6fs_mapIilEixERKl",
      "_ZNK12featurestore4type6fs_mapIilE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIilE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIilE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIilE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIilE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIilE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIilE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIilE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIilEE",
      "_ZTIN12featurestore4type6fs_mapIilEE"}},
    {"fs_map<int, float>", false,
     &typeid(fs_map<int, float>),
     {"_ZN12featurestore4type6fs_mapIifEC1EPKlmPKf",
      "_ZN12featurestore4type6fs_mapIifEC2EPKlmPKf",
      "_ZN12featurestore4type6fs_mapIifEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIifEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIifED0Ev",
      "_ZN12featurestore4type6fs_mapIifED1Ev",
      "_ZN12featurestore4type6fs_mapIifED2Ev",
      "_ZNK12featurestore4type6fs_mapIifE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIifE5countERKl",
      "_ZNK12featurestore4type6fs_mapIifE2atERKl",
      "_ZNK12featurestore4type6fs_mapIifEixERKl",
      "_ZNK12featurestore4type6fs_mapIifE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIifE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIifE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIifE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIifE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIifE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIifE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIifE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIifEE",
      "_ZTIN12featurestore4type6fs_mapIifEE"}},
    {"fs_map<int, double>", false,
     &typeid(fs_map<int, double>),
     {"_ZN12featurestore4type6fs_mapIidEC1EPKlmPKd",
      "_ZN12featurestore4type6fs_mapIidEC2EPKlmPKd",
      "_ZN12featurestore4type6fs_mapIidEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIidEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIidED0Ev",
      "_ZN12featurestore4type6fs_mapIidED1Ev",
      "_ZN12featurestore4type6fs_mapIidED2Ev",
      "_ZNK12featurestore4type6fs_mapIidE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIidE5countERKl",
      "_ZNK12featurestore4type6fs_mapIidE2atERKl",
      "_ZNK12featurestore4type6fs_mapIidEixERKl",
      "_ZNK12featurestore4type6fs_mapIidE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIidE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIidE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIidE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIidE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIidE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIidE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIidE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIidEE",
      "_ZTIN12featurestore4type6fs_mapIidEE"}},
    {"fs_map<int, std::string_view>", false,
     &typeid(fs_map<int, std::string_view>),
     {"_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEEC1EPKlmPKS5_",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEEC2EPKlmPKS5_",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEED0Ev",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEED1Ev",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEED2Ev",
      "_ZNK12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE5countERKl",
      "_ZNK12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE2atERKl",
      "_ZNK12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEEixERKl",
      "_ZNK12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKS5_",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEEE",
      "_ZTIN12featurestore4type6fs_mapIiSt17basic_string_viewIcSt11char_traitsIcEEEE"}},
    {"fs_map<long, float>", false,
     &typeid(fs_map<long, float>),
     {"_ZN12featurestore4type6fs_mapIlfEC1EPKlmPKf",
      "_ZN12featurestore4type6fs_mapIlfEC2EPKlmPKf",
      "_ZN12featurestore4type6fs_mapIlfEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIlfEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIlfED0Ev",
      "_ZN12featurestore4type6fs_mapIlfED1Ev",
      "_ZN12featurestore4type6fs_mapIlfED2Ev",
      "_ZNK12featurestore4type6fs_mapIlfE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIlfE5countERKl",
      "_ZNK12featurestore4type6fs_mapIlfE2atERKl",
      "_ZNK12featurestore4type6fs_mapIlfEixERKl",
      "_ZNK12featurestore4type6fs_mapIlfE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIlfE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIlfE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIlfE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIlfE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIlfE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIlfE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIlfE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIlfEE",
      "_ZTIN12featurestore4type6fs_mapIlfEE"}},
    {"fs_map<long, double>", false,
     &typeid(fs_map<long, double>),
     {"_ZN12featurestore4type6fs_mapIldEC1EPKlmPKd",
      "_ZN12featurestore4type6fs_mapIldEC2EPKlmPKd",
      "_ZN12featurestore4type6fs_mapIldEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIldEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIldED0Ev",
      "_ZN12featurestore4type6fs_mapIldED1Ev",
      "_ZN12featurestore4type6fs_mapIldED2Ev",
      "_ZNK12featurestore4type6fs_mapIldE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIldE5countERKl",
      "_ZNK12featurestore4type6fs_mapIldE2atERKl",
      "_ZNK12featurestore4type6fs_mapIldEixERKl",
      "_ZNK12featurestore4type6fs_mapIldE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIldE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIldE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIldE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIldE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIldE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIldE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIldE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIldEE",
      "_ZTIN12featurestore4type6fs_mapIldEE"}},
    {"fs_map<long, int>", false,
     &typeid(fs_map<long, int>),
     {"_ZN12featurestore4type6fs_mapIliEC1EPKlmPKi",
      "_ZN12featurestore4type6fs_mapIliEC2EPKlmPKi",
      "_ZN12featurestore4type6fs_mapIliEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIliEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIliED0Ev",
      "_ZN12featurestore4type6fs_mapIliED1Ev",
      "_ZN12featurestore4type6fs_mapIliED2Ev",
      "_ZNK12featurestore4type6fs_mapIliE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIliE5countERKl",
      "_ZNK12featurestore4type6fs_mapIliE2atERKl",
      "_ZNK12featurestore4type6fs_mapIliEixERKl",
      "_ZNK12featurestore4type6fs_mapIliE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIliE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIliE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIliE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIliE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIliE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIliE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIliE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIliEE",
      "_ZTIN12featurestore4type6fs_mapIliEE"}},
    {"fs_map<long, long>", false,
     &typeid(fs_map<long, long>),
     {"_ZN12featurestore4type6fs_mapIllEC1EPKlmS4_",
      "_ZN12featurestore4type6fs_mapIllEC2EPKlmS4_",
      "_ZN12featurestore4type6fs_mapIllEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIllEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIllED0Ev",
      "_ZN12featurestore4type6fs_mapIllED1Ev",
      "_ZN12featurestore4type6fs_mapIllED2Ev",
      "_ZNK12featurestore4type6fs_mapIllE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIllE5countERKl",
      "_ZNK12featurestore4type6fs_mapIllE2atERKl",
      "_ZNK12featurestore4type6fs_mapIllEixERKl",
      "_ZNK12featurestore4type6fs_mapIllE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIllE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIllE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIllE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIllE7getHashERKSt17basic_string_viewIcSt11char_traitsIcEE",
      "_ZN12featurestore4type6fs_mapIllE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIllE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIllE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIllEE",
      "_ZTIN12featurestore4type6fs_mapIllEE"}},
    {"fs_map<long, std::string_view>", false,
     &typeid(fs_map<long, std::string_view>),
     {"_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEEC1EPKlmPKS5_",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEEC2EPKlmPKS5_",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEEC1EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEEC2EPKlmPKhPKj",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEED0Ev",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEED1Ev",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEED2Ev",
      "_ZNK12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE4sizeEv",
      "_ZNK12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE5countERKl",
      "_ZNK12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE2atERKl",
      "_ZNK12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEEixERKl",
      "_ZNK12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE6getKeyERKm",
      "_ZNK12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE8getValueERKm",
      "_ZNK12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE10getValueAtEm",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKSs",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKS5_",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE7getHashEPKc",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKi",
      "_ZN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEE7getHashERKl",
      "_ZTVN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEEE",
      "_ZTIN12featurestore4type6fs_mapIlSt17basic_string_viewIcSt11char_traitsIcEEEE"}},
};

// Loads the built library once for every TEST_F in the suite and shares the handle through a
// static member.
class LibraryExports : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW binds every undefined reference at load time, so a dependency the library cannot
    // resolve fails here instead of at a later call.
    handle_ = dlopen(SORVANE_LIBRARY_PATH, RTLD_NOW);
    // dlerror() supplies the loader's reason in the failure message.
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  static void TearDownTestSuite() {
    // The null check skips dlclose after a failed load. Resetting the handle keeps a rerun of the
    // suite from seeing a stale value.
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
  }

  // Looks up one symbol and casts it to the requested pointer type. For functions the result is a
  // callable pointer. For data symbols such as type_info objects and vtables, Function is an
  // object pointer and the address is the object itself. A missing symbol is recorded with EXPECT
  // rather than ASSERT, so loops go on and callers get null, which they check before use.
  template <typename Function>
  static Function Resolve(const char* name) {
    void* symbol = dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name;
    // The conversion from void* to a function pointer is one the POSIX dlsym interface relies on.
    return reinterpret_cast<Function>(symbol);
  }

  static void* handle_;
};
// Null until SetUpTestSuite runs, and again after TearDownTestSuite.
void* LibraryExports::handle_ = nullptr;

// Checks only that each of the 21 names of each instantiation resolves. Calling them and comparing
// types are left to the tests below.
TEST_F(LibraryExports, EveryMemberOfEveryInstantiationResolves) {
  // Pins the table size so an instantiation dropped from the table cannot pass unnoticed.
  ASSERT_EQ(std::size(kInstantiations), 15u);
  for (const Instantiation& instantiation : kInstantiations) {
    // Adds the instantiation's label to every failure reported in this iteration.
    SCOPED_TRACE(instantiation.label);
    for (const char* name : instantiation.symbols.all()) {
      // Clears any pending error, so the message printed after a failing lookup belongs to that
      // lookup and not to an earlier one.
      dlerror();
      // Prints the loader's message next to the missing name.
      EXPECT_NE(dlsym(handle_, name), nullptr) << name << ": " << dlerror();
    }
  }
}

// Compares each map's type_info in the library with the test's own, both directly and as reached
// through the virtual table.
TEST_F(LibraryExports, TypeInfoIsTheInstantiationsOwn) {
  for (const Instantiation& instantiation : kInstantiations) {
    SCOPED_TRACE(instantiation.label);
    // Resolved as data: the symbol's address is the type_info object.
    const auto* type_info =
        Resolve<const std::type_info*>(instantiation.symbols.type_info);
    // A null here ends the test before name() is called on it.
    ASSERT_NE(type_info, nullptr);
    // The run-time name is the typeinfo symbol without its "_ZTI".
    EXPECT_STREQ(type_info->name(), instantiation.symbols.type_info + 4);
    // For "_ZTIN12featurestore4type6fs_mapIiiEE" the name check above expects
    // "N12featurestore4type6fs_mapIiiEE", the same string the final checks compare against. The ==
    // comparison then checks that the library and the test agree on the type itself.
    EXPECT_TRUE(*type_info == *instantiation.type);
    // The vtable's typeinfo slot, which typeid reads from an object. It is
    // compared by type, not by address: a program that copies the typeinfo
    // object into itself (a copy relocation) makes the slot point there.
    const auto* vtable =
        Resolve<const std::type_info* const*>(instantiation.symbols.vtable);
    // Stops the test before indexing a missing table.
    ASSERT_NE(vtable, nullptr);
    // Under the Itanium layout, slot 0 of the table holds the offset to the top of the object and
    // slot 1 the type_info pointer, which is why index 1 is read.
    ASSERT_NE(vtable[1], nullptr);
    EXPECT_TRUE(*vtable[1] == *type_info);
  }
  // Two names a host compares against.
  EXPECT_STREQ(typeid(fs_map<int, int>).name(),
               "N12featurestore4type6fs_mapIiiEE");
  // The string_view-keyed name is split across two adjacent literals, which join into one string.
  EXPECT_STREQ(
      typeid(fs_map<std::string_view, std::string_view>).name(),
      "N12featurestore4type6fs_mapISt17basic_string_viewIcSt11char_"
      "traitsIcEES5_EE");
}

// Member functions called through their symbols, the Itanium way: the
// object's address comes first.
using ConstructFromBytes = void (*)(void*, const long*, unsigned long,
                                    const unsigned char*, const unsigned int*);
using Destroy = void (*)(void*);
using Size = unsigned long (*)(const void*);
using Count = unsigned long (*)(const void*, const long&);
using GetKey = long (*)(const void*, const unsigned long&);
using HashLong = long (*)(const long&);
using HashString = long (*)(const std::string&);

// Plays a host that knows only symbol names. It builds each map in raw storage, checks its dynamic
// type, queries it and destroys it, calling nothing but resolved symbols.
TEST_F(LibraryExports, HostCanUseAMapThroughTheSymbolsAlone) {
  // Three keys: 3 is present and 4 absent, giving the two count results, and position 2 holds 9,
  // which getKey reads back.
  const long hashes[] = {-5, 3, 9};
  // Zero-filled value bytes, sized for three doubles. No value is read back, so their content is
  // never checked.
  const unsigned char values[3 * sizeof(double)] = {};
  // Four zero offsets for three entries, passed as the constructor's last argument.
  const unsigned int offsets[] = {0, 0, 0, 0};
  for (const Instantiation& instantiation : kInstantiations) {
    SCOPED_TRACE(instantiation.label);
    const MemberSymbols& symbols = instantiation.symbols;
    const auto construct =
        Resolve<ConstructFromBytes>(symbols.ctor_from_bytes_complete);
    const auto destroy = Resolve<Destroy>(symbols.dtor_complete);
    const auto size = Resolve<Size>(symbols.size);
    const auto count = Resolve<Count>(symbols.count);
    const auto get_key = Resolve<GetKey>(symbols.get_key);
    const auto* type_info = Resolve<const std::type_info*>(symbols.type_info);
    // Resolve has already recorded the missing name. Skipping avoids calling through a null
    // pointer while the other instantiations are still tested.
    if (construct == nullptr || destroy == nullptr || size == nullptr ||
        count == nullptr || get_key == nullptr || type_info == nullptr) {
      continue;
    }

    // Every instantiation has the same layout: a vtable pointer and four
    // words.
    alignas(fs_map<int, int>) unsigned char object[sizeof(fs_map<int, int>)];
    // Calls the complete-object constructor on raw storage, with the object address first, the way
    // placement new would. The count 3 matches the three hashes.
    construct(object, hashes, 3, values, offsets);
    // The object carries its dynamic type: the typeinfo slot just before
    // the address its virtual table pointer holds, which typeid reads.
    const std::type_info* const* vptr;
    // memcpy reads the first word, the vtable pointer, without treating the byte buffer as a
    // pointer object.
    std::memcpy(&vptr, object, sizeof vptr);
    // vptr holds an address two slots past the table's start, so vptr[-1] is the same type_info
    // slot the vtable check read as index 1.
    EXPECT_TRUE(*vptr[-1] == *type_info) << vptr[-1]->name();
    // Three hashes were passed, so the map reports 3 entries.
    EXPECT_EQ(size(object), 3u);
    // count looks up by the long key: 3 is among -5, 3, 9 and 4 is not.
    EXPECT_EQ(count(object, 3), 1u);
    EXPECT_EQ(count(object, 4), 0u);
    // Position 2 is the third of -5, 3, 9.
    EXPECT_EQ(get_key(object, 2), 9);
    // D1 runs the destructor without freeing; the stack buffer needs no delete, and the object
    // must not be used after this call.
    destroy(object);
  }
}

// Checks that the hash entry points depend on the key type. Text-keyed maps hash numbers as text,
// while number-keyed maps pass numbers through and refuse text.
TEST_F(LibraryExports, HashSymbolsFollowTheKeyKind) {
  // 2^32 = 4294967296, larger than any 32-bit value, so a hash that narrowed its input to 32 bits
  // would give a different result.
  const long number = 1L << 32;
  // The same number as decimal text.
  const std::string text = "4294967296";
  // The expected text hash, computed in the test with absl::Hash over a string_view and cast to
  // long to compare with the symbols' long result.
  const long text_hash =
      static_cast<long>(absl::Hash<std::string_view>{}(text));
  for (const Instantiation& instantiation : kInstantiations) {
    SCOPED_TRACE(instantiation.label);
    const auto hash_long = Resolve<HashLong>(instantiation.symbols.hash_long);
    const auto hash_string =
        Resolve<HashString>(instantiation.symbols.hash_string);
    // Missing symbols were already reported by Resolve.
    if (hash_long == nullptr || hash_string == nullptr) continue;
    if (instantiation.text_keys) {
      // A text-keyed map hashes a long through its decimal text, so 4294967296 as a number and as
      // a string give the same hash.
      EXPECT_EQ(hash_long(number), text_hash);
      EXPECT_EQ(hash_string(text), text_hash);
    } else {
      // Number-keyed maps use the number itself as its hash.
      EXPECT_EQ(hash_long(number), number);
      // A string key is refused with std::invalid_argument, which is caught here across the
      // library boundary.
      EXPECT_THROW(hash_string(text), std::invalid_argument);
    }
  }
}

// Whether a symbol names the operator's internals: its demangled name
// mentions qorv::functor, as a function, an object, a guard variable, type
// information or a template argument.
bool names_an_internal(const std::string& symbol) {
  // __cxa_demangle sets status to 0 only on success.
  int status = 0;
  // __cxa_demangle allocates the demangled name with malloc, so the unique_ptr releases it with
  // free.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
      &std::free);
  // Names that do not demangle, such as the plain C name get_plugin_creator, are searched as they
  // stand.
  const std::string_view name =
      status == 0 ? std::string_view(demangled.get()) : std::string_view(symbol);
  // Requiring the trailing "::" matches names inside the qorv::functor namespace wherever they
  // appear in the demangled text. It does not match a name that merely starts the same way, such
  // as qorv::functorX.
  return name.find("qorv::functor::") != std::string_view::npos;
}

// Pins the classifier on four internal forms and four names a host does use. The export test below
// then neither misses internals nor flags the public surface.
TEST(InternalNames, AreToldFromTheNamesAHostUses) {
  const struct {
    const char* symbol;
    bool internal;
  } kCases[] = {
      {"_ZN4qorv7functor22decoding_utf8_distanceESt17basic_string_viewIcSt11"
       "char_traitsIcEES4_",
       true},
      // A template instance: its demangled name starts with its result.
      {"_ZN4qorv7functor6kernel15diagonal_detail10bits_belowILi8EEESt5arrayIm"
       "XT_EEi",
       true},
      {"_ZGVZN4qorv7functor9processor8featuresEvE6probed", true},
      // A standard template over an internal type.
      {"_ZNSt5arrayIN4qorv7functor6kernel11SparseTable6ColumnELm2EED1Ev",
       true},
      {"_ZN4qorv12EditDistance10InitializeERKSs", false},
      {"_ZTIN4qorv10IFeatureOP22NotOverriddenExceptionE", false},
      {"_ZTVN12featurestore4type6fs_mapIliEE", false},
      {"get_plugin_creator", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(names_an_internal(c.symbol), c.internal) << c.symbol;
  }
}

// Reads the dynamic symbol table from the file itself rather than through dlsym, so every exported
// name is seen, not only those the test asks for.
TEST(LibraryFile, ExportsNothingOfTheOperatorsInternals) {
  const sorvane_test::ElfFile file(SORVANE_LIBRARY_PATH);
  const std::vector<sorvane_test::ElfFile::Symbol> symbols =
      file.dynamic_symbols();
  std::vector<std::string> internal;
  bool lists_entry_point = false;
  for (const auto& symbol : symbols) {
    if (names_an_internal(symbol.name)) internal.push_back(symbol.name);
    // Set when the entry point is found, which shows the table was actually read. An empty read
    // would otherwise leave internal empty and pass.
    lists_entry_point |= symbol.name == "get_plugin_creator";
  }
  // When the entry point is missing, the symbol count in the message shows how much was read.
  EXPECT_TRUE(lists_entry_point) << "read " << symbols.size() << " symbols";
  // Comparing whole vectors makes a failure print every offending name.
  EXPECT_EQ(internal, std::vector<std::string>());
}

// A host catches these by type; their type information stays the library's
// to give.
TEST_F(LibraryExports, ExceptionTypesKeepTheirTypeInfo) {
  // Exception type_info symbols a host matches against; the library's object for each must equal
  // the type the test names.
  const struct {
    const char* symbol;
    const std::type_info* type;
  } kExceptions[] = {
      {"_ZTIN4qorv10IFeatureOP22NotOverriddenExceptionE",
       &typeid(qorv::IFeatureOP::NotOverriddenException)},
      {"_ZTISt18bad_variant_access", &typeid(std::bad_variant_access)},
      {"_ZTIN8nlohmann16json_abi_v3_11_26detail9exceptionE",
       &typeid(nlohmann::json::exception)},
      {"_ZTIN8nlohmann16json_abi_v3_11_26detail11parse_errorE",
       &typeid(nlohmann::json::parse_error)},
      {"_ZTIN8nlohmann16json_abi_v3_11_26detail10type_errorE",
       &typeid(nlohmann::json::type_error)},
      {"_ZTIN8nlohmann16json_abi_v3_11_26detail12out_of_rangeE",
       &typeid(nlohmann::json::out_of_range)},
      {"_ZTIN8nlohmann16json_abi_v3_11_26detail16invalid_iteratorE",
       &typeid(nlohmann::json::invalid_iterator)},
  };
  for (const auto& exception : kExceptions) {
    const auto* type_info = Resolve<const std::type_info*>(exception.symbol);
    ASSERT_NE(type_info, nullptr) << exception.symbol;
    // Equal type_info is what lets a catch clause for that type in the host match an exception
    // thrown inside the library.
    EXPECT_TRUE(*type_info == *exception.type) << exception.symbol;
  }
}

}  // namespace
