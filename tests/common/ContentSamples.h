#pragma once
// Real files of the kinds a desktop meets, each with the type its bytes show
// and stored types that agree or not: its own, an alias, a parent, and a
// wrong one. Pictures are written by Qt's own writers, the archives by
// Python's, the program is a copy of /usr/bin/true.
#include <sys/stat.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/xattr.h>
#include <vector>

#include "tests/common/ChildProcess.h"

struct ContentSample {
	const char* name;
	// What the bytes show by magic; "" where nothing definite (not judged).
	const char* content;
	const char* right;
	// "" where the desktop knows no alias of the type.
	const char* alias;
	const char* parent;
	const char* wrong;
};

inline const std::vector<ContentSample>& ContentSamples()
{
	static const std::vector<ContentSample> samples = {
		{"picture.png", "image/png", "image/png", "", "application/octet-stream", "image/jpeg"},
		{"photo.jpg", "image/jpeg", "image/jpeg", "image/pjpeg", "application/octet-stream",
			"image/png"},
		{"paper.pdf", "application/pdf", "application/pdf", "application/x-pdf",
			"application/octet-stream", "image/jpeg"},
		{"notes.gz", "application/gzip", "application/gzip", "application/x-gzip",
			"application/octet-stream", "application/zip"},
		{"bundle.zip", "application/zip", "application/zip", "application/x-zip-compressed",
			"application/octet-stream", "application/gzip"},
		{"drawing.svg", "image/svg+xml", "image/svg+xml", "", "application/xml", "image/png"},
		{"tool.py", "text/x-python3", "text/x-python3", "", "text/plain", "image/png"},
		{"program", "application/x-executable", "application/x-executable", "",
			"application/octet-stream", "text/plain"},
		{"run.sh", "application/x-shellscript", "application/x-shellscript", "text/x-sh",
			"text/plain", "application/pdf"},
		// A CA's certificate: the database does not relate the two types.
		{"ca.crt", "application/pkix-cert", "application/x-x509-ca-cert", "",
			"application/octet-stream", "image/png"},
		// Markdown and a DTD that open with an HTML element or a comment: a
		// tag says a text is markup, not which kind.
		{"readme.md", "text/html", "text/markdown", "text/x-markdown", "text/plain",
			"image/png"},
		{"entities.dtd", "text/html", "application/xml-dtd", "text/x-dtd", "text/plain",
			"application/pdf"},
		// XHTML that HTML's own rules match too: typed text/html it is right.
		{"page.xhtml", "application/xhtml+xml", "text/html", "", "application/xml", "image/png"},
		{"empty", "", "text/plain", "", "application/octet-stream", "image/png"},
		{"readme.txt", "", "text/plain", "", "application/octet-stream", "image/png"},
	};
	return samples;
}

// The stored types of a sample that agree with its bytes.
inline std::vector<std::string> AgreeingTypes(const ContentSample& sample)
{
	std::vector<std::string> types = {sample.right, sample.parent};
	if (sample.alias[0] != '\0')
		types.push_back(sample.alias);
	return types;
}

namespace ContentSampleFiles {

inline bool WriteBytes(const std::string& path, const QByteArray& bytes)
{
	QFile file(QString::fromStdString(path));
	return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray Picture(const char* format)
{
	QImage image(8, 8, QImage::Format_RGB32);
	image.fill(Qt::darkCyan);
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, format);
	return bytes;
}

inline bool Python(const std::string& script, const std::string& path)
{
	return ChildProcess::RunQuietly({"/usr/bin/python3", "-c", script, path});
}

}  // namespace ContentSampleFiles

// Writes the sample's file into folder; false when it could not be made.
inline bool WriteContentSample(const std::string& folder, const ContentSample& sample)
{
	using namespace ContentSampleFiles;
	const std::string name = sample.name;
	const std::string path = folder + "/" + name;
	if (name == "picture.png")
		return WriteBytes(path, Picture("PNG"));
	if (name == "photo.jpg")
		return WriteBytes(path, Picture("JPEG"));
	if (name == "paper.pdf")
		return WriteBytes(path, "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
			"2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n"
			"%%EOF\n");
	if (name == "notes.gz")
		return Python("import gzip, sys; open(sys.argv[1], 'wb').write(gzip.compress(b'notes\\n'))",
			path);
	if (name == "bundle.zip")
		return Python("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
			"    z.writestr('a.txt', 'a\\n')", path);
	if (name == "drawing.svg")
		return WriteBytes(path, "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
			"width=\"1\" height=\"1\"/>\n");
	if (name == "tool.py")
		return WriteBytes(path, "#!/usr/bin/python3\nprint('hello')\n");
	if (name == "program") {
		QFile::remove(QString::fromStdString(path));
		return QFile::copy(QStringLiteral("/usr/bin/true"), QString::fromStdString(path));
	}
	if (name == "run.sh")
		return WriteBytes(path, "#!/bin/sh\necho hello\n");
	if (name == "ca.crt")
		return WriteBytes(path, "-----BEGIN CERTIFICATE-----\n"
			"MIIBszCCAVmgAwIBAgIUS1d0ZXN0LWNhLWNlcnRpZmljYXRlMAoGCCqGSM49BAMC\n"
			"-----END CERTIFICATE-----\n");
	if (name == "readme.md")
		return WriteBytes(path, "<h1 align=\"center\">Tool</h1>\n\nA *small* tool.\n");
	if (name == "entities.dtd")
		return WriteBytes(path, "<!-- Entities of the manual -->\n"
			"<!ENTITY product \"Tool\">\n");
	if (name == "page.xhtml")
		return WriteBytes(path, "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
			"<head><title>Page</title></head><body><p>A page.</p></body></html>\n");
	if (name == "empty")
		return WriteBytes(path, QByteArray());
	return WriteBytes(path, "hello, world\n");
}

// The samples under each of their stored types, in the folders right/, alias/,
// parent/ and wrong/ of root, typed in user.mime_type. Gives every stored
// type, and in expected (sorted) "FOLDER/NAME STORED CONTENT" of each file
// whose bytes contradict its type; false when a file could not be made.
inline bool WriteContentTable(const std::string& root, std::vector<std::string>* stored,
	std::vector<std::string>* expected)
{
	for (const char* folder : {"right", "alias", "parent", "wrong"})
		mkdir((root + "/" + folder).c_str(), 0755);
	for (const ContentSample& sample : ContentSamples()) {
		const std::pair<const char*, const char*> types[] = {{"right", sample.right},
			{"alias", sample.alias}, {"parent", sample.parent}, {"wrong", sample.wrong}};
		for (const auto& [folder, type] : types) {
			if (type[0] == '\0')
				continue;
			const std::string place = root + "/" + folder;
			const std::string path = place + "/" + sample.name;
			if (!WriteContentSample(place, sample)
				|| setxattr(path.c_str(), "user.mime_type", type, std::strlen(type), 0) != 0)
				return false;
			stored->push_back(type);
		}
		if (sample.content[0] != '\0')
			expected->push_back(std::string("wrong/") + sample.name + " " + sample.wrong + " "
				+ sample.content);
	}
	std::sort(expected->begin(), expected->end());
	return true;
}
