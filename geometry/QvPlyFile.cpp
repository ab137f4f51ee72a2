#include "geometry/QvPlyFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "geometry/QvTextNumbers.h"

namespace qvply {

namespace {

enum class ValueType { kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kFloat32, kFloat64 };
enum class Format { kAscii, kBinaryLittleEndian, kBinaryBigEndian };

struct TypeName {
  const char* name;
  ValueType type;
};

const TypeName kTypeNames[] = {
    {"char", ValueType::kInt8},      {"int8", ValueType::kInt8},
    {"uchar", ValueType::kUInt8},    {"uint8", ValueType::kUInt8},
    {"short", ValueType::kInt16},    {"int16", ValueType::kInt16},
    {"ushort", ValueType::kUInt16},  {"uint16", ValueType::kUInt16},
    {"int", ValueType::kInt32},      {"int32", ValueType::kInt32},
    {"uint", ValueType::kUInt32},    {"uint32", ValueType::kUInt32},
    {"float", ValueType::kFloat32},  {"float32", ValueType::kFloat32},
    {"double", ValueType::kFloat64}, {"float64", ValueType::kFloat64},
};

size_t SizeOf(ValueType type) {
  switch (type) {
    case ValueType::kInt8:
    case ValueType::kUInt8:
      return 1;
    case ValueType::kInt16:
    case ValueType::kUInt16:
      return 2;
    case ValueType::kInt32:
    case ValueType::kUInt32:
    case ValueType::kFloat32:
      return 4;
    case ValueType::kFloat64:
      return 8;
  }
  return 1;
}

bool IsInteger(ValueType type) {
  return type != ValueType::kFloat32 && type != ValueType::kFloat64;
}

bool ParseType(std::string_view word, ValueType& type) {
  for (const TypeName& entry : kTypeNames) {
    if (word == entry.name) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

// Range of the integer types, for checking ASCII values.
void IntegerRange(ValueType type, long long& low, long long& high) {
  switch (type) {
    case ValueType::kInt8:
      low = INT8_MIN;
      high = INT8_MAX;
      break;
    case ValueType::kUInt8:
      low = 0;
      high = UINT8_MAX;
      break;
    case ValueType::kInt16:
      low = INT16_MIN;
      high = INT16_MAX;
      break;
    case ValueType::kUInt16:
      low = 0;
      high = UINT16_MAX;
      break;
    case ValueType::kInt32:
      low = INT32_MIN;
      high = INT32_MAX;
      break;
    default:
      low = 0;
      high = UINT32_MAX;
      break;
  }
}

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool HostIsLittleEndian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

constexpr size_t kBufferSize = size_t(1) << 20;
constexpr size_t kMaxHeaderLine = 4096;
constexpr size_t kMaxAsciiToken = 256;

}  // namespace

struct PlyProperty {
  std::string name;
  bool isList = false;
  ValueType type = ValueType::kFloat32;      // of the value, or of list entries
  ValueType lengthType = ValueType::kUInt8;  // lists only
  PlyReadCallback callback = nullptr;
  void* userData = nullptr;
  long userInteger = 0;
};

struct PlyElement {
  std::string name;
  long count = 0;
  std::vector<PlyProperty> properties;
};

struct PlyArgument {
  const PlyElement* element = nullptr;
  long instance = 0;
  const PlyProperty* property = nullptr;
  long length = 0;
  long valueIndex = 0;
  double value = 0.0;
  void* userData = nullptr;
  long userInteger = 0;
};

struct PlyFile {
  FILE* file = nullptr;
  std::string path;
  PlyErrorCallback errorCallback = nullptr;
  void* errorUserData = nullptr;
  std::string lastError;
  Format format = Format::kAscii;
  std::vector<PlyElement> elements;
  bool headerRead = false;
  long long bytesLeft = 0;         // of the file behind the header
  std::unique_ptr<char[]> buffer;  // not zeroed: only what is read is touched
  size_t capacity = kBufferSize;
  size_t pos = 0, end = 0;
  bool atEof = false;
  bool swapBytes = false;

  bool Fail(const std::string& message) {
    lastError = path + ": " + message;
    if (errorCallback) errorCallback(lastError.c_str(), errorUserData);
    return false;
  }

  // Makes at least n bytes available at pos unless the file ends first.
  bool Need(size_t n) {
    if (end - pos >= n) return true;
    if (atEof) return false;
    if (pos > 0) {
      std::memmove(buffer.get(), buffer.get() + pos, end - pos);
      end -= pos;
      pos = 0;
    }
    while (end < n && !atEof) {
      const size_t got = std::fread(buffer.get() + end, 1, capacity - end, file);
      end += got;
      if (got == 0) atEof = true;
    }
    return end - pos >= n;
  }

  bool ReadHeaderLine(std::string& line) {
    line.clear();
    for (;;) {
      if (!Need(1)) return !line.empty();
      const char c = buffer[pos++];
      if (c == '\n') return true;
      if (line.size() >= kMaxHeaderLine) return false;
      line.push_back(c);
    }
  }

  bool ReadBinary(ValueType type, double& value) {
    const size_t size = SizeOf(type);
    if (!Need(size)) return false;
    unsigned char bytes[8];
    std::memcpy(bytes, buffer.get() + pos, size);
    pos += size;
    if (swapBytes) {
      for (size_t i = 0; i < size / 2; ++i) std::swap(bytes[i], bytes[size - 1 - i]);
    }
    switch (type) {
      case ValueType::kInt8: {
        int8_t v;
        std::memcpy(&v, bytes, 1);
        value = v;
        break;
      }
      case ValueType::kUInt8:
        value = bytes[0];
        break;
      case ValueType::kInt16: {
        int16_t v;
        std::memcpy(&v, bytes, 2);
        value = v;
        break;
      }
      case ValueType::kUInt16: {
        uint16_t v;
        std::memcpy(&v, bytes, 2);
        value = v;
        break;
      }
      case ValueType::kInt32: {
        int32_t v;
        std::memcpy(&v, bytes, 4);
        value = v;
        break;
      }
      case ValueType::kUInt32: {
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        value = v;
        break;
      }
      case ValueType::kFloat32: {
        float v;
        std::memcpy(&v, bytes, 4);
        value = v;
        break;
      }
      case ValueType::kFloat64:
        std::memcpy(&value, bytes, 8);
        break;
    }
    return true;
  }

  // Reads one blank-separated ASCII word; fails at the end of the file or on
  // a word too long to be a number.
  bool ReadWord(char* word, size_t& length) {
    for (;;) {
      if (!Need(1)) return false;
      if (!IsBlank(buffer[pos])) break;
      ++pos;
    }
    length = 0;
    while (Need(1) && !IsBlank(buffer[pos])) {
      if (length == kMaxAsciiToken) return false;
      word[length++] = buffer[pos++];
    }
    return true;
  }

  // Passes over one ASCII value nobody reads: whatever is written there
  // (a normal of "nan" or "-1.#IND", say) is not the reader's concern.
  bool SkipAscii(const PlyElement& element, long instance) {
    for (;;) {
      if (!Need(1)) {
        return Fail("the file ends inside element \"" + element.name + "\" " +
                    std::to_string(instance));
      }
      if (!IsBlank(buffer[pos])) break;
      ++pos;
    }
    while (Need(1) && !IsBlank(buffer[pos])) ++pos;
    return true;
  }

  // Returns 1 on success, 0 at the end of the file, -1 on a malformed value.
  int ReadAscii(ValueType type, double& value) {
    char word[kMaxAsciiToken];
    size_t length = 0;
    if (!ReadWord(word, length)) return atEof && end == pos ? 0 : -1;
    const char* p = word;
    const char* wordEnd = word + length;
    if (IsInteger(type)) {
      long long integer;
      long long low, high;
      IntegerRange(type, low, high);
      if (!QvTextNumbers::ParseInt(p, wordEnd, integer) || p != wordEnd || integer < low ||
          integer > high) {
        return -1;
      }
      value = static_cast<double>(integer);
      return 1;
    }
    if (!QvTextNumbers::ParseReal(p, wordEnd, value) || p != wordEnd) return -1;
    return 1;
  }

  bool ReadValue(ValueType type, double& value, const PlyElement& element, long instance) {
    if (format == Format::kAscii) {
      const int got = ReadAscii(type, value);
      if (got == 1) return true;
      return Fail(
          got == 0
              ? "the file ends inside element \"" + element.name + "\" " + std::to_string(instance)
              : "malformed value in element \"" + element.name + "\" " + std::to_string(instance));
    }
    if (ReadBinary(type, value)) return true;
    return Fail("the file ends inside element \"" + element.name + "\" " +
                std::to_string(instance));
  }
};

PlyFile* ply_open(const char* path, PlyErrorCallback errorCallback, void* errorUserData) {
  PlyFile* file = new (std::nothrow) PlyFile;
  if (!file) return nullptr;
  file->path = path ? path : "";
  file->errorCallback = errorCallback;
  file->errorUserData = errorUserData;
  file->file = path ? std::fopen(path, "rb") : nullptr;
  if (!file->file) {
    file->Fail(std::string("cannot open the file: ") + std::strerror(errno));
    delete file;
    return nullptr;
  }
  // A small file needs no buffer of the full size.
  struct stat st {};
  if (::fstat(::fileno(file->file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
      static_cast<unsigned long long>(st.st_size) < kBufferSize)
    file->capacity = std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 4096);
  try {
    file->buffer.reset(new char[file->capacity]);
  } catch (const std::bad_alloc&) {
    file->Fail("not enough memory");
    ply_close(file);
    return nullptr;
  }
  return file;
}

int ply_read_header(PlyFile* file) {
  if (!file || file->headerRead) return 0;
  try {
    std::string line;
    // A byte-order mark some editors put before the first line.
    if (file->Need(3) && std::memcmp(file->buffer.get() + file->pos, "\xEF\xBB\xBF", 3) == 0)
      file->pos += 3;
    if (!file->ReadHeaderLine(line) || (line != "ply" && line != "ply\r")) {
      return file->Fail("not a PLY file (it does not start with \"ply\")");
    }
    bool haveFormat = false;
    for (;;) {
      if (!file->ReadHeaderLine(line)) return file->Fail("the header has no \"end_header\" line");
      std::vector<std::string_view> words;
      for (size_t i = 0; i < line.size();) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.emplace_back(line.data() + start, i - start);
      }
      if (words.empty()) continue;
      const std::string_view keyword = words[0];
      if (keyword == "end_header") break;
      if (keyword == "comment" || keyword == "obj_info") continue;
      if (keyword == "format") {
        if (words.size() != 3) return file->Fail("malformed format line \"" + line + "\"");
        if (words[1] == "ascii") {
          file->format = Format::kAscii;
        } else if (words[1] == "binary_little_endian") {
          file->format = Format::kBinaryLittleEndian;
        } else if (words[1] == "binary_big_endian") {
          file->format = Format::kBinaryBigEndian;
        } else {
          return file->Fail("unknown PLY format \"" + std::string(words[1]) + "\"");
        }
        if (words[2] != "1.0") {
          return file->Fail("unsupported PLY version \"" + std::string(words[2]) + "\"");
        }
        haveFormat = true;
      } else if (keyword == "element") {
        long long count = 0;
        bool tooLarge = false;
        const char* p = words.size() == 3 ? words[2].data() : nullptr;
        const bool read =
            p && QvTextNumbers::ParseInt(p, words[2].data() + words[2].size(), count, &tooLarge);
        if (tooLarge || (read && count >= INT_MAX)) {
          return file->Fail("element count too large in \"" + line + "\"");
        }
        if (!read || p != words[2].data() + words[2].size() || count < 0) {
          return file->Fail("malformed element line \"" + line + "\"");
        }
        PlyElement element;
        element.name = std::string(words[1]);
        element.count = static_cast<long>(count);
        file->elements.push_back(std::move(element));
      } else if (keyword == "property") {
        if (file->elements.empty())
          return file->Fail("property \"" + line + "\" before any element");
        PlyProperty property;
        bool ok;
        if (words.size() == 5 && words[1] == "list") {
          property.isList = true;
          ok = ParseType(words[2], property.lengthType) && IsInteger(property.lengthType) &&
               ParseType(words[3], property.type);
          property.name = std::string(words[4]);
        } else {
          ok = words.size() == 3 && ParseType(words[1], property.type);
          if (ok) property.name = std::string(words[2]);
        }
        if (!ok) return file->Fail("malformed or unknown property \"" + line + "\"");
        file->elements.back().properties.push_back(std::move(property));
      } else {
        return file->Fail("unknown header line \"" + line + "\"");
      }
    }
    if (!haveFormat) return file->Fail("the header has no format line");
  } catch (const std::bad_alloc&) {
    return file->Fail("not enough memory");
  }
  file->swapBytes = (file->format == Format::kBinaryLittleEndian) != HostIsLittleEndian() &&
                    file->format != Format::kAscii;

  // A header may declare more than the file holds; test that before callers
  // size their arrays by these counts. Every instance takes at least one
  // byte per property in ASCII and its scalar and list-length bytes in binary.
  const long position = std::ftell(file->file);
  if (position >= 0 && std::fseek(file->file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file->file);
    std::fseek(file->file, position, SEEK_SET);
    file->bytesLeft =
        static_cast<long long>(size) - position + static_cast<long long>(file->end - file->pos);
  }
  long double needed = 0.0L;
  for (const PlyElement& element : file->elements) {
    long double perInstance = 0.0L;
    for (const PlyProperty& property : element.properties) {
      if (file->format == Format::kAscii) {
        perInstance += 1.0L;
      } else {
        perInstance +=
            static_cast<long double>(SizeOf(property.isList ? property.lengthType : property.type));
      }
    }
    needed += perInstance * static_cast<long double>(element.count);
  }
  if (needed > static_cast<long double>(file->bytesLeft)) {
    return file->Fail("the file is shorter than its header declares");
  }
  file->headerRead = true;
  return 1;
}

long ply_set_read_cb(PlyFile* file, const char* element, const char* property,
                     PlyReadCallback callback, void* userData, long userInteger) {
  if (!file || !file->headerRead) return 0;
  for (PlyElement& e : file->elements) {
    if (e.name != element) continue;
    for (PlyProperty& p : e.properties) {
      if (p.name != property) continue;
      p.callback = callback;
      p.userData = userData;
      p.userInteger = userInteger;
      return e.count;
    }
    return 0;
  }
  return 0;
}

int ply_read(PlyFile* file) {
  if (!file || !file->headerRead) return 0;
  PlyArgument argument;
  for (const PlyElement& element : file->elements) {
    argument.element = &element;
    for (long instance = 0; instance < element.count; ++instance) {
      argument.instance = instance;
      for (const PlyProperty& property : element.properties) {
        argument.property = &property;
        argument.userData = property.userData;
        argument.userInteger = property.userInteger;
        double value = 0.0;
        const bool skip = !property.callback && file->format == Format::kAscii;
        if (!property.isList) {
          if (skip) {
            if (!file->SkipAscii(element, instance)) return 0;
            continue;
          }
          if (!file->ReadValue(property.type, value, element, instance)) return 0;
          if (property.callback) {
            argument.length = 1;
            argument.valueIndex = 0;
            argument.value = value;
            if (!property.callback(&argument)) {
              return file->Fail("reading stopped at element \"" + element.name + "\" " +
                                std::to_string(instance));
            }
          }
          continue;
        }
        if (!file->ReadValue(property.lengthType, value, element, instance)) return 0;
        if (value < 0.0) {
          return file->Fail("negative list length in element \"" + element.name + "\" " +
                            std::to_string(instance));
        }
        // An unsigned 32-bit length may exceed long on some platforms; the
        // file runs out long before such a list is read anyway.
        const long length =
            value > static_cast<double>(LONG_MAX) ? LONG_MAX : static_cast<long>(value);
        argument.length = length;
        if (property.callback) {
          argument.valueIndex = -1;
          argument.value = value;
          if (!property.callback(&argument)) {
            return file->Fail("reading stopped at element \"" + element.name + "\" " +
                              std::to_string(instance));
          }
        }
        for (long k = 0; k < length; ++k) {
          if (skip) {
            if (!file->SkipAscii(element, instance)) return 0;
            continue;
          }
          if (!file->ReadValue(property.type, value, element, instance)) return 0;
          if (property.callback) {
            argument.valueIndex = k;
            argument.value = value;
            if (!property.callback(&argument)) {
              return file->Fail("reading stopped at element \"" + element.name + "\" " +
                                std::to_string(instance));
            }
          }
        }
      }
    }
  }
  return 1;
}

int ply_close(PlyFile* file) {
  if (!file) return 0;
  int ok = 1;
  if (file->file && std::fclose(file->file) != 0) ok = 0;
  delete file;
  return ok;
}

const char* ply_last_error(const PlyFile* file) { return file ? file->lastError.c_str() : ""; }

const PlyElement* ply_get_next_element(const PlyFile* file, const PlyElement* element) {
  if (!file || file->elements.empty()) return nullptr;
  if (!element) return &file->elements.front();
  const size_t next = static_cast<size_t>(element - file->elements.data()) + 1;
  return next < file->elements.size() ? &file->elements[next] : nullptr;
}

int ply_get_element_info(const PlyElement* element, const char** name, long* instances) {
  if (!element) return 0;
  if (name) *name = element->name.c_str();
  if (instances) *instances = element->count;
  return 1;
}

int ply_get_argument_element(const PlyArgument* argument, const PlyElement** element,
                             long* instanceIndex) {
  if (!argument) return 0;
  if (element) *element = argument->element;
  if (instanceIndex) *instanceIndex = argument->instance;
  return 1;
}

int ply_get_argument_property(const PlyArgument* argument, const PlyProperty** property,
                              long* length, long* valueIndex) {
  if (!argument) return 0;
  if (property) *property = argument->property;
  if (length) *length = argument->length;
  if (valueIndex) *valueIndex = argument->valueIndex;
  return 1;
}

int ply_get_argument_user_data(const PlyArgument* argument, void** userData, long* userInteger) {
  if (!argument) return 0;
  if (userData) *userData = argument->userData;
  if (userInteger) *userInteger = argument->userInteger;
  return 1;
}

double ply_get_argument_value(const PlyArgument* argument) {
  return argument ? argument->value : 0.0;
}

}  // namespace qvply
