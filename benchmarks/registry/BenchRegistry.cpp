// How fast the registered type list answers a scan: validity checks per
// second over the preset list in both modes, with and without a concurrent
// reload, and how long a large "mimetypes" file takes to load.
//   bench_registry [checks]
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "registry/CMediaTypeList.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Preset()
{
	QFile file(":/typewarden/STmt/0");
	if (!file.open(QIODevice::ReadOnly))
		return std::string();
	const QByteArray data = file.readAll();
	return std::string(data.constData(), static_cast<size_t>(data.size()));
}

// What a scan meets: mostly registered types, some unregistered, some broken.
const std::vector<std::string> TYPES = {"text/plain", "image/jpeg", "application/octet-stream",
	"application/zip", "application/x-vnd.Be-elfexecutable", "audio/x-wav", "video/mpeg",
	"text/html", "application/pdf", "image/png", "IMAGE/PNG", "application/vnd.ms-excel",
	"text/x-source-code", "image/jpg", "foo/bar", "<file type missing>",
	"application/x-vnd.korvath.typewarden", "multipart/mixed", "message/rfc822", "model/vrml"};

double CheckRate(CMediaTypeList& list, long checks, bool caseSensitive)
{
	long sum = 0;
	const auto start = std::chrono::steady_clock::now();
	for (long i = 0; i < checks; i++)
		sum += list.IsInvalid(TYPES[static_cast<size_t>(i) % TYPES.size()].c_str(), caseSensitive);
	const double seconds = Seconds(start);
	if (sum < 0)
		printf("impossible\n");
	return checks / seconds;
}

}

int main(int argc, char** argv)
{
	const long checks = argc > 1 ? atol(argv[1]) : 2000000;
	const std::string preset = Preset();
	if (preset.empty()) {
		fprintf(stderr, "bench_registry: no preset among the resources\n");
		return 1;
	}
	CMediaTypeList list;
	list.LoadPreset(preset.data(), preset.size());

	printf("checks, case ignored:   %12.0f per second\n", CheckRate(list, checks, false));
	printf("checks, case counts:    %12.0f per second\n", CheckRate(list, checks, true));

	std::atomic<bool> go{true};
	std::thread reloader([&] {
		while (go)
			list.LoadPreset(preset.data(), preset.size());
	});
	printf("checks during reloads:  %12.0f per second\n", CheckRate(list, checks, false));
	go = false;
	reloader.join();

	// A file far larger than any real registry: 200 top-level types of 5000 subtypes.
	QTemporaryDir dir;
	const std::string path = dir.filePath("mimetypes").toStdString();
	FILE* file = fopen(path.c_str(), "w");
	if (file == nullptr)
		return 1;
	for (int top = 0; top < 200; top++) {
		fprintf(file, "### top%d|2000-01-01\n", top);
		for (int sub = 5000; sub > 0; sub--)
			fprintf(file, "sub%d|2000-01-01\n", sub * 7919 % 100003);
	}
	fclose(file);
	const auto start = std::chrono::steady_clock::now();
	list.LoadFile(path.c_str());
	printf("load of 1,000,200 lines: %11.3f seconds\n", Seconds(start));
	return 0;
}
