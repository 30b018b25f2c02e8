#pragma once
// A media-types registry in IANA's XML form with a case of every conversion
// rule, a run of plain records to make it long, and CRLF line ends; and the
// "mimetypes" text it must turn into.
#include <cstdio>
#include <string>

struct RegistryDocument {
	std::string mXml;
	std::string mList;
	int mTypes = 0;
	int mSubtypes = 0;
};

// fillers plain records under "application" (vnd.filler.N, dated in 2003).
inline RegistryDocument MakeRegistryDocument(int fillers = 300)
{
	RegistryDocument doc;
	std::string xml =
		"<?xml version='1.0' encoding='UTF-8'?>\n"
		"<?xml-stylesheet type=\"text/xsl\" href=\"media-types.xsl\"?>\n"
		"<registry xmlns=\"http://www.iana.org/assignments\" id=\"media-types\">\n"
		"  <title>Media Types</title>\n"
		"  <updated>2026-12-01</updated>\n"
		"  <!-- a comment -->\n"
		"  <registry id=\"application\">\n"
		"    <title>application</title>\n"
		"    <xref type=\"rfc\" data=\"rfc6838\"/>\n"
		// updated newer than date: the top-level date, not the record's
		"    <record date=\"2013-06-01\" updated=\"2025-11-30\">\n"
		"      <name>json</name>\n"
		"      <xref type=\"rfc\" data=\"rfc8259\"/>\n"
		"      <file type=\"template\">application/json</file>\n"
		"    </record>\n"
		// no date
		"    <record>\n"
		"      <name>gzip</name>\n"
		"      <file type=\"template\">application/gzip</file>\n"
		"    </record>\n"
		// a deprecated name, no template
		"    <record date=\"2010-01-01\">\n"
		"      <name>vnd.example - DEPRECATED in favor of application/vnd.other</name>\n"
		"    </record>\n"
		// a template of another top-level type: the name counts
		"    <record date=\"2002-03-04\">\n"
		"      <name>vnd.elsewhere</name>\n"
		"      <file type=\"other\">application/vnd.not-this</file>\n"
		"      <file type=\"template\">text/vnd.elsewhere-text</file>\n"
		"    </record>\n"
		// blanks and a newline inside the name
		"    <record date=\"2004-05-06\">\n"
		"      <name>\n        vnd.spaced\n        continued </name>\n"
		"    </record>\n"
		// character entities
		"    <record date=\"2005-06-07\">\n"
		"      <name>vnd.&#x61;lpha&amp;beta</name>\n"
		"    </record>\n"
		// a template with blanks around it, a name that differs
		"    <record date=\"2006-07-08\">\n"
		"      <name>Trimmed Type</name>\n"
		"      <file type=\"template\">  application/vnd.trimmed  </file>\n"
		"    </record>\n"
		// invalid names and templates: skipped
		"    <record date=\"2007-08-09\"><name>vnd.bad/slash</name></record>\n"
		"    <record date=\"2007-08-09\"><name>(none)</name></record>\n"
		"    <record date=\"2007-08-09\"><name>ok</name>"
		"<file type=\"template\">application/bad name</file></record>\n"
		// a date that is no date; a name in an element that does not matter
		"    <record date=\"2020-1-5\">\n"
		"      <note><name>not-the-name</name></note>\n"
		"      <name>vnd.odd-date</name>\n"
		"    </record>\n"
		// a record of another namespace
		"    <x:record xmlns:x=\"urn:example:other\" date=\"2030-01-01\">"
		"<x:name>foreign</x:name></x:record>\n";
	std::string list =
		"### application|2025-11-30\n"
		"json|2013-06-01\n"
		"gzip|\?\?\?\?-\?\?-\?\?\n"
		"vnd.example|2010-01-01\n"
		"vnd.elsewhere|2002-03-04\n"
		"vnd.spaced|2004-05-06\n"
		"vnd.alpha&beta|2005-06-07\n"
		"vnd.trimmed|2006-07-08\n"
		"vnd.odd-date|\?\?\?\?-\?\?-\?\?\n";
	int subtypes = 8;
	for (int index = 0; index < fillers; index++) {
		char date[16];
		snprintf(date, sizeof(date), "2003-%02d-%02d", index % 12 + 1, index % 28 + 1);
		const std::string name = "vnd.filler." + std::to_string(index);
		xml += "    <record date=\"" + std::string(date) + "\">\n      <name>" + name
			+ "</name>\n      <xref type=\"person\" data=\"Someone\"/>\n"
			"      <file type=\"template\">application/" + name + "</file>\n    </record>\n";
		list += name + "|" + date + "\n";
		subtypes++;
	}
	xml +=
		"  </registry>\n"
		// ignored sub-registries, and what they hold
		"  <registry id=\"not a type\">\n"
		"    <record date=\"2029-01-01\"><name>lost</name></record>\n"
		"  </registry>\n"
		"  <registry id=\"x/y\"><record><name>lost</name></record></registry>\n"
		// a top-level type without a dated record
		"  <registry id=\"haptics\">\n"
		"    <title>haptics</title>\n"
		"    <record><name>ivs</name><file type=\"template\">haptics/ivs</file></record>\n"
		"  </registry>\n"
		"  <registry id=\"text\">\n"
		"    <record date=\"1999-07-30\"><name>plain</name>"
		"<file type=\"template\">text/plain</file></record>\n"
		"    <record date=\"2000-06-01\" updated=\"2001-01-01\"><name>html</name></record>\n"
		"  </registry>\n";
	// The other standard top-level types, which every registry of IANA's holds.
	const char* const others[][2] = {{"audio", "ogg"}, {"font", "woff2"}, {"image", "png"},
		{"message", "rfc822"}, {"model", "gltf+json"}, {"multipart", "mixed"}, {"video", "mp4"}};
	std::string otherLines;
	for (const auto& type : others) {
		xml += std::string("  <registry id=\"") + type[0] + "\">\n    <record date=\"2017-02-01\">"
			"<name>" + type[1] + "</name></record>\n  </registry>\n";
		otherLines += std::string("### ") + type[0] + "|2017-02-01\n" + type[1] + "|2017-02-01\n";
	}
	xml +=
		"  <people><person id=\"Someone\"><name>Some One</name></person></people>\n"
		"</registry>\n";
	list +=
		"### haptics|\?\?\?\?-\?\?-\?\?\n"
		"ivs|\?\?\?\?-\?\?-\?\?\n"
		"### text|2001-01-01\n"
		"plain|1999-07-30\n"
		"html|2000-06-01\n" + otherLines;
	subtypes += 3 + 7;
	// CRLF line ends, as a server on another system may send them.
	for (const char c : xml) {
		if (c == '\n')
			doc.mXml += '\r';
		doc.mXml += c;
	}
	doc.mList = list;
	doc.mTypes = 10;
	doc.mSubtypes = subtypes;
	return doc;
}
