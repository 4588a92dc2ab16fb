/*
 * Translates between messages on the wire and Value objects, guided by small text schemas. The
 * same schemas yield the router's tag list, so a field added to a row gets its tag without further
 * work. Incoming packets go through decode_message, which maps the router's tags to the sender's;
 * replies and events go through encode_values, which writes the router's own tags. parse_values
 * makes the same Values from the words of a script. Values are matched to fields by position, so
 * their order must be that of the schema.
 */
#include "sim/router/messages.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "shared/owners/gen_ptr.h"

namespace sim {
namespace {

// A schema here is a run of name:kind words.
enum Kind : char {
  kBool = 'b',
  kInt32 = 'i',
  kInt64 = 'q',
  kText = 's',
  // The capitals stand for lists. They and the plugin record travel as structures, the other kinds
  // as plain fields.
  kTexts = 'S',
  kNumbers = 'I',
  kPlugin = 'p',
  kPlugins = 'P',
};

// put_members() pairs these members with a record's values by position, so a change of order here
// must be made wherever such records are built.
constexpr const char* kPluginSchema = "_persistent:b _exec:s _pid:i _pluginID:i _onSameHostAsCaller:b";

// Fields before a "|" belong to the request and those after it to the reply; a row without one has
// a request alone. The ids of 0 are placeholders that router_side() replaces.
constexpr STPMessageSpec kReceived[] = {
    {"AnUnusedMessage", "", 0, 0x2},
    {"ConnectionAcceptedEvent", "serviceRN:i remoteRN:i accept:b", 0, 0x2},
    {"DebugPlugin", "plugin_name:s do_debug:b debugger:s debugger_opts:s debug_format:S", 0, 0x2},
    {"DropServiceConnection", "localRN:i serviceRN:i", 0, 0x2},
    {"DumpPluginLog", "plugin_id:i reason:s trace:b trace_filename:s history_dir:s history_buf_size:q", 0, 0x12},
    {"GetConnectedPluginInfo", "| plugin_info:P", 0, 0x1},
    {"GetEnvironmentVariable", "variable:s | value:s", 0, 0x11},
    {"LogMessageEvent", "message:s", 0, 0x2},
    {"NumPersistentServices", "| num_persistent:i num_total:i", 0, 0x1},
    {"PersistentService", "persistent:b", 0, 0x2},
    {"RegisterServiceList", "name_list:S", 0, 0x2},
    {"ReleaseRN", "rn:i", 0, 0x2},
    {"RequestLocation", "", 0, 0x2},
    {"RequestPluginConnect", "host:s port:i cookie:i", 0, 0x2},
    {"RequestPluginIdForService", "cookie:i serviceName:s working_dir:s startup_if_not_running:b", 0, 0x2},
    {"RequestPluginLaunch", "argv:S cookie:i client_start:b working_dir:s", 0, 0x2},
    {"RequestServiceConnection",
     "serviceName:s providingPluginID:i name_value_pairs:S working_dir:s local_only:b client_cookie:i no_reuse:b "
     "client_start:b direct_connect:b direct_connect_port:i",
     0, 0x2},
    {"RequestServiceRouterDisconnect", "", 0, 0x2},
    {"RequestValueOfNameOnPlugin", "plugin_id:i name:s", 0, 0x2},
    {"ReserveRNBlock", "count:i", 0, 0x2},
    {"SetEnvironmentVariable", "variable:s value:s", 0, 0x2},
    {"SetWorkingDir", "working_dir:s", 0, 0x2},
    {"ShutdownNow", "shutdown_message:s", 0, 0x2},
    {"StartPluginEvent", "cookie:i success:b error_message:s", 0, 0x2},
    {"ValueOfNameOnPluginResponseEvent", "requesting_plugin_id:i plugin_id:i name:s value:s", 0, 0x2},
};

constexpr STPMessageSpec kSent[] = {
    {"ConnectionDroppedEvent", "serviceRN:i remoteRN:i"},
    {"ConnectionReplyEvent",
     "serviceName:s localRN:i wasFound:b is_shared_object:b wasAccepted:b serviceRN:i plugin_id:i plugin_pid:i "
     "shared_object_name:s client_cookie:i error_msg:s"},
    {"ConnectionRequestedEvent",
     "requesting_plugin_id:i requesting_plugin_pid:i serviceRN:i remoteRN:i name_value_pairs:S direct_connect:b "
     "direct_connect_port:i direct_connect_addr:s"},
    {"ForwardedRequestValueOfNameOnPlugin", "requesting_plugin_id:i my_plugin_id:i name:s"},
    {"LocationEvent", "hostname:s port:i"},
    {"PluginConnectedEvent", "cookie:i pluginID:i errors:s"},
    {"PluginId", "plugin_id:i"},
    {"PluginIdForServiceReplyEvent", "cookie:i service_name:s plugin_id:i found:b"},
    {"RNBlockReservedEvent", "rn_list:I"},
    {"RequestLogDump", "reason:s trace:b trace_filename:s history_dir:s history_buf_size:q"},
    {"ShutdownNowEvent", "shutdown_message:s"},
    {"StartLogging", "log_full_message:b"},
    {"StartPlugin", "args:S cookie:i working_dir:s envs:S"},
    {"ValueOfNameOnPluginEvent", "plugin_id:i name:s value:s"},
};

struct Field {
  std::string name;
  char kind = kInt32;
};

std::vector<Field> fields_of(std::string_view schema) {
  std::vector<Field> fields;
  for (const std::string& word : split(schema, ' ')) {
    // The last two characters are the colon and the kind, so "rn:i" gives the name "rn" and the
    // kind 'i'. The length test drops the "|" and the empty words that split() returns for an
    // empty schema or a space at either end.
    if (word.size() > 2) fields.push_back({word.substr(0, word.size() - 2), word.back()});
  }
  return fields;
}

// Without a "|", find() returns npos and the whole schema is taken.
std::vector<Field> request_fields(std::string_view schema) { return fields_of(schema.substr(0, schema.find('|'))); }

// Without a "|", npos + 1 wraps to 0, so again the whole schema is taken. "variable:s | value:s"
// leaves just the field "value".
std::vector<Field> sent_fields(std::string_view schema) { return fields_of(schema.substr(schema.find('|') + 1)); }

// A name's position in this sorted set is its tag number. Capitals sort before "_" and lower case,
// so "A" to "K" take 0 to 10 and "_exec" gets 11. The set is static and does not change once
// built, so pointers to its strings stay valid.
const std::set<std::string>& tag_names() {
  static const std::set<std::string> names = [] {
    std::set<std::string> all{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "count", "data"};
    const auto add = [&](const char* schema) {
      for (const Field& field : fields_of(schema)) all.insert(field.name);
    };
    add(kPluginSchema);
    for (const STPMessageSpec& row : kReceived) add(row.fmt);
    for (const STPMessageSpec& row : kSent) add(row.fmt);
    return all;
  }();
  return names;
}

// The name must come from a schema or be one of the extra names; any other would give the size of
// the set, which is no tag.
int own_tag(const std::string& name) {
  return static_cast<int>(std::distance(tag_names().begin(), tag_names().find(name)));
}

void put_value(STPMessage& packet, const Field& field, const Value& value);

void put_members(STPMessage& packet, char kind, const Values& items) {
  if (kind == kPlugin) {
    const std::vector<Field> members = fields_of(kPluginSchema);
    // A record with fewer values than members throws from at().
    for (size_t i = 0; i < members.size(); ++i) put_value(packet, members[i], items.at(i));
    return;
  }

  const auto count = static_cast<int>(items.size());
  // A list of numbers is this count and one counted array. Other lists have the count twice, then
  // one "data" field per entry; get_value() expects that second form.
  packet.putInt32Field(own_tag("count"), count);
  if (kind == kNumbers) {
    std::vector<uint32_t> numbers(items.size());
    std::ranges::transform(items, numbers.begin(), &Value::u32);
    packet.putCountedArrayField(own_tag("data"), numbers.data(), count, sizeof(uint32_t));
    return;
  }
  packet.putInt32Field(own_tag("count"), count);
  for (const Value& item : items) put_value(packet, {"data", kind == kTexts ? kText : kPlugin}, item);
}

void put_value(STPMessage& packet, const Field& field, const Value& value) {
  const int tag = own_tag(field.name);
  switch (field.kind) {
    case kBool: return packet.putInt8Field(tag, value.number != 0);
    case kInt32: return packet.putInt32Field(tag, static_cast<int>(value.number));
    case kInt64: return packet.putInt64Field(tag, value.number);
    // A missing text is sent as a null pointer, which keeps it distinct from an empty one.
    case kText: return packet.putStringField(tag, value.text ? value.text->c_str() : nullptr);
    default: break;
  }
  // Each structure has a mark of its own, because put_members() can come back here for the records
  // in a list.
  int mark = 0;
  packet.beginStructField(tag, &mark);
  put_members(packet, field.kind, value.items);
  packet.endStructField(&mark);
}

// Plugins send no lists but those of texts.
Value get_value(STPMessage& packet, const int32_t* tag_map, const Field& field) {
  // The packet carries the sender's tag numbers, so the router's number serves only as an index
  // into the map.
  const int tag = tag_map[own_tag(field.name)];
  switch (field.kind) {
    case kBool: return packet.getInt8Field(tag);
    case kInt32: return packet.getInt32Field(tag);
    case kInt64: return packet.getInt64Field(tag);
    case kText: {
      const GenString text(packet.getStringField(tag));
      // Null becomes the default Value, whose text is absent, and not an empty string.
      return text ? Value(std::string(text.get())) : Value();
    }
    default: break;
  }

  uint64_t saved = 0;
  packet.enterStructField(&saved, tag);
  const Value count = get_value(packet, tag_map, {"count", kInt32});
  const Value length = get_value(packet, tag_map, {"count", kInt32});
  // The smaller of the two counts decides: 3 and 2 give two entries.
  Values items(std::min(count.number, length.number));
  for (Value& item : items) item = get_value(packet, tag_map, {"data", kText});
  packet.leaveStructField(&saved);
  return items;
}

std::string describe(char kind, const Value& value) {
  // The quotes tell the text 'null' from a missing one.
  if (kind == kText) return value.text ? "'" + *value.text + "'" : "null";
  // The cast restores the sign: 0xFFFFFFFF is shown as -1.
  if (kind == kInt32) return std::to_string(static_cast<int32_t>(value.number));
  if (kind != kTexts) return std::to_string(value.number);

  std::string entries;
  // Even an empty text is described as two quotes, so entries is empty only before the first
  // entry. The texts a and null give ['a',null].
  for (const Value& item : value.items) entries += (entries.empty() ? "" : ",") + describe(kText, item);
  return "[" + entries + "]";
}

Value parse_value(char kind, const std::string& word) {
  // This comes before the kinds are told apart, so either word gives 0, a null text or an empty
  // list. An empty word would not do for a list: split() makes one empty entry of it.
  if (word == "null" || word == "none") return {};
  if (kind == kText) return word;
  // Base 0 accepts hexadecimal, so "0x10" is 16, and a leading 0 means octal.
  if (kind != kTexts && kind != kNumbers) return std::strtoull(word.c_str(), nullptr, 0);

  Values items;
  for (const std::string& entry : split(word, ','))
    items.push_back(parse_value(kind == kTexts ? kText : kInt32, entry));
  return items;
}

}  // namespace

const STPProtocol& router_side(std::string_view left_out) {
  static std::vector<const char*> tags;
  static std::vector<STPMessageSpec> received;
  static STPProtocol protocol{.groupName = "ServiceRouter", .roleName = "router", .vstamp = "1", .sendTable = kSent};
  // The tables are built once per process, so left_out has no effect on later calls.
  if (!tags.empty()) return protocol;

  for (const std::string& name : tag_names()) tags.push_back(name.c_str());
  for (STPMessageSpec row : kReceived) {
    // The id is the row's position in the finished table. A row left out uses up no number, which
    // lets PluginLink index the table by id.
    row.id = static_cast<int32_t>(received.size());
    if (row.name != left_out) received.push_back(row);
  }
  protocol.tags = tags;
  protocol.recvTable = received;
  return protocol;
}

Message decode_message(const STPMessageSpec& row, STPMessage& packet, const int32_t* tag_map) {
  Message message{.name = row.name, .description = row.name};
  for (const Field& field : request_fields(row.fmt)) {
    // The fields must be read in schema order. The reference is to the element in the map, which
    // outlives this step.
    const Value& value = message.fields[field.name] = get_value(packet, tag_map, field);
    message.description += " " + field.name + "=" + describe(field.kind, value);
  }
  return message;
}

void encode_values(const STPMessageSpec& row, const Values& values, STPMessage& packet) {
  const std::vector<Field> fields = sent_fields(row.fmt);
  // Too few values throw from at(); surplus ones are ignored.
  for (size_t i = 0; i < fields.size(); ++i) put_value(packet, fields[i], values.at(i));
}

Values parse_values(const STPMessageSpec& row, const std::vector<std::string>& words) {
  Values values;
  // The number of values so far is the index of the next word. A missing word throws, and surplus
  // words are ignored.
  for (const Field& field : sent_fields(row.fmt)) values.push_back(parse_value(field.kind, words.at(values.size())));
  return values;
}

std::vector<std::string> split(std::string_view text, char separator) {
  // Starting with one piece means the result is never empty, so callers may use its first element.
  // Empty pieces are kept: "a,,b" gives "a", "" and "b".
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

}  // namespace sim
