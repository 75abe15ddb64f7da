/*
 * Builds the room lists for the web pages from one shared set of columns. Each query runs inside
 * Store::WithDatabase, so the store's lock is held until ReadAll has copied the last row into a
 * RoomListing. The lambdas therefore must not call other locking methods of Store.
 */
#include "service/store/webqueries.h"

namespace {

// The comparison yields 0 or 1 inside SQL, so the password itself is not fetched. The columns need
// the rooms table under the alias r and must keep the order ReadListing expects.
constexpr char kListingColumns[] =
    "r.number, r.name, r.password <> '', r.room_closed, r.server_port";

RoomListing ReadListing(const Statement& row) {
  RoomListing room;
  room.number = row.Int(0);
  room.name = row.Text(1);
  room.hasPassword = row.Int(2) != 0;
  room.closed = row.Int(3) != 0;
  room.serverPort = static_cast<int>(row.Int(4));
  return room;
}

// Parameters must be bound before this call, which steps the statement to its end. No rows give an
// empty vector.
std::vector<RoomListing> ReadAll(Statement& statement) {
  std::vector<RoomListing> rooms;
  while (statement.Step()) rooms.push_back(ReadListing(statement));
  return rooms;
}

// The text as a LIKE pattern that matches it literally anywhere.
std::string ContainsPattern(const std::string& text) {
  std::string pattern = "%";
  for (char c : text) {
    // Without the backslash, % and _ would act as wildcards. The text "5%_a" becomes "%5\%\_a%";
    // the backslash is escaped too, as it is the ESCAPE character in SearchRooms.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace

namespace webqueries {

std::vector<RoomListing> ListedRooms(Store& store) {
  return store.WithDatabase([](Database& db) {
    Statement statement =
        db.Prepare(std::string("SELECT ") + kListingColumns + " FROM rooms r ORDER BY r.number");
    return ReadAll(statement);
  });
}

std::vector<RoomListing> FavouriteRooms(Store& store, int64_t account) {
  return store.WithDatabase([account](Database& db) {
    // The inner join leaves out favourites whose room has no row in rooms.
    Statement statement = db.Prepare(std::string("SELECT ") + kListingColumns +
                                     " FROM favourites f JOIN rooms r ON r.number = f.room"
                                     " WHERE f.account = ? ORDER BY f.rowid");
    statement.Bind(1, account);
    return ReadAll(statement);
  });
}

std::vector<RoomListing> SearchRooms(Store& store, const std::string& text, size_t limit) {
  // An empty text would become the pattern "%%", which matches every name.
  if (text.empty() || limit == 0) return {};
  return store.WithDatabase([&](Database& db) {
    Statement statement = db.Prepare(
        std::string("SELECT ") + kListingColumns +
        " FROM rooms r WHERE r.name LIKE ?1 ESCAPE '\\' OR CAST(r.number AS TEXT) LIKE ?1 ESCAPE "
        "'\\' ORDER BY r.number LIMIT ?2");
    // ?1 stands twice in the query but is bound once, so name and number are tested against the
    // same pattern: "23" finds room 1234.
    statement.Bind(1, ContainsPattern(text)).Bind(2, static_cast<int64_t>(limit));
    return ReadAll(statement);
  });
}

}  // namespace webqueries
