// Reading the almanac golden CSV files of tests/data/almanac.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orvex::testing {

// One CSV file with a header line: every row as a map from column name to
// the cell's text.
class AlmanacCsv {
 public:
  explicit AlmanacCsv(const std::string& name) {
    std::ifstream in(std::string(ORVEX_TEST_DATA) + "/almanac/" + name);
    std::string line;
    std::vector<std::string> heads;
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::stringstream ss(line);
      std::string cell;
      while (std::getline(ss, cell, ',')) cells.push_back(cell);
      if (heads.empty()) {
        heads = cells;
        continue;
      }
      std::map<std::string, std::string> row;
      for (std::size_t i = 0; i < heads.size() && i < cells.size(); ++i) row[heads[i]] = cells[i];
      rows_.push_back(row);
    }
  }
  const std::vector<std::map<std::string, std::string>>& rows() const { return rows_; }

 private:
  std::vector<std::map<std::string, std::string>> rows_;
};

inline double Num(const std::map<std::string, std::string>& row, const std::string& key) {
  return std::stod(row.at(key));
}
inline long double LongNum(const std::map<std::string, std::string>& row, const std::string& key) {
  return std::stold(row.at(key));
}
inline int Int(const std::map<std::string, std::string>& row, const std::string& key) {
  return std::stoi(row.at(key));
}
// "yyyy-mm-dd" split into its three numbers.
inline void SplitIsoDate(const std::string& iso, int& y, int& m, int& d) {
  y = std::stoi(iso.substr(0, 4));
  m = std::stoi(iso.substr(5, 2));
  d = std::stoi(iso.substr(8, 2));
}

}  // namespace orvex::testing
