// Table-driven: the tables hold exactly what ICU's Windows code pages give, so the
// transforms never call it.
#include "conversion/transcode/transforms.h"

#include "conversion/encodings/byte_table.h"
#include "conversion/transcode/codepage_table.h"

namespace orvela {

void AppendBig52GBK(std::string_view big5, std::string& out) {
  ApplyByteTable(Big52GbkTable(), big5, out);
}

void AppendGBK2Big5(std::string_view gbk, std::string& out) {
  ApplyByteTable(Gbk2Big5Table(), gbk, out);
}

std::string ConvertBig52GBK(std::string_view big5) {
  std::string out;
  AppendBig52GBK(big5, out);
  return out;
}

std::string ConvertGBK2Big5(std::string_view gbk) {
  std::string out;
  AppendGBK2Big5(gbk, out);
  return out;
}

}  // namespace orvela
