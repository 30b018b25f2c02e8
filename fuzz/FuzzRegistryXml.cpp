// IANA's XML registry reader on any document, fed whole and in pieces: both
// give the same verdict and the same text, and a text it accepts is a
// "mimetypes" file whose every line the list reads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "registered/CRegistryXml.h"
#include "registry/CMediaTypeList.h"

namespace {

struct TResult {
	bool accepted;
	std::string text;
};

// Fed in pieces of the given size (0: at once).
TResult Read(const uint8_t* data, size_t size, size_t piece)
{
	CRegistryXml xml;
	bool going = true;
	for (size_t at = 0; going && at < size; at += piece == 0 ? size : piece) {
		const size_t length = piece == 0 ? size : std::min(piece, size - at);
		going = xml.Add(reinterpret_cast<const char*>(data) + at, length);
	}
	const bool accepted = going && xml.Finish();
	return {accepted, accepted ? std::string(xml.Text().String()) : std::string()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const TResult whole = Read(data, size, 0);
	const TResult pieces = Read(data, size, size > 0 ? 1 + data[0] % 7 : 1);
	if (whole.accepted != pieces.accepted || whole.text != pieces.text)
		abort();
	if (!whole.accepted)
		return 0;
	static const std::string path = (std::filesystem::temp_directory_path()
		/ ("tw-fuzz-registry." + std::to_string(getpid()))).string();
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return 0;
	fwrite(whole.text.data(), 1, whole.text.size(), file);
	fclose(file);
	CMediaTypeList list;
	if (!list.LoadFile(path.c_str()) || list.MediaTypeListAt(0) == nullptr)
		abort();
	return 0;
}
