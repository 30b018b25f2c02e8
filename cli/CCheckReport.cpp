#include "cli/CCheckReport.h"

#include <cstring>

#include "cli/CJson.h"
#include "common/CSafeText.h"
#include "scan/CFinding.h"
#include "scan/CScan.h"

// One object a line. A file without a type has the type null; what cannot
// be read has no type, but the reason; a conversion names the type it
// replaced ("from"), a finding the type a rule left it with before
// ("converted_from").
std::string CCheckReport::JsonLine(const CFinding& finding, const std::string& lead)
{
	const std::string kind = "{" + lead + "\"kind\":\"" + CFinding::Name(finding.kind) + "\"";
	const std::string path = ",\"path\":" + CJson::Quote(finding.path);
	std::string line;
	switch (finding.kind) {
		case CFinding::eUnreadable:
		case CFinding::eUnwritable:
			line = kind + path + ",\"error\":" + CJson::Quote(finding.error);
			break;
		case CFinding::eConverted:
			line = kind + path + ",\"from\":" + CJson::Quote(finding.convertedFrom) + ",\"type\":"
				+ CJson::Quote(finding.type);
			break;
		case CFinding::eIdentified:
			line = kind + path + ",\"type\":" + CJson::Quote(finding.type);
			break;
		default:
			line = kind + ",\"type\":" + CJson::Quote(finding.kind == CFinding::eMissing ? nullptr
				: finding.type);
			if (finding.content != nullptr)
				line += ",\"content\":" + CJson::Quote(finding.content);
			line += path;
			if (finding.convertedFrom != nullptr)
				line += ",\"converted_from\":" + CJson::Quote(finding.convertedFrom);
	}
	return line + "}\n";
}

CCheckReport::CCheckReport(FILE* out, TFormat format, bool terminal)
	: mOut(out), mFormat(format), mTerminal(terminal)
{
}

void CCheckReport::SetList(const std::string& source, const std::string& newest)
{
	mListSource = source;
	mListNewest = newest;
}

bool CCheckReport::Found(const CFinding& finding)
{
	return FoundBatch(&finding, 1) == 1;
}

// Text goes to the walking thread's own store; JSON lines are made ready
// without the lock, which the other walking threads wait for.
int32 CCheckReport::FoundBatch(const CFinding* findings, int32 count)
{
	if (mFormat == FORMAT_TEXT) {
		for (int32 i = 0; i < count; i++)
			if (mTerminal) {
				mText.Add(CSafeText::Shown(findings[i].Group(), CSafeText::FOR_TERMINAL).c_str(),
					CSafeText::Shown(findings[i].path, CSafeText::FOR_TERMINAL).c_str());
			} else
				mText.Add(findings[i].Group(), findings[i].path);
		return count;
	}
	std::string lines;
	for (int32 i = 0; i < count; i++)
		lines += JsonLine(findings[i]);
	std::lock_guard<std::mutex> guard(mLock);
	for (int32 i = 0; i < count; i++) {
		if (mTypes.find(findings[i].Group()) == mTypes.end())
			mTypes.emplace(findings[i].Group());
	}
	std::fwrite(lines.data(), 1, lines.size(), mOut);
	return count;
}

// Written as it happens, in JSON only: the text is the page's copy.
void CCheckReport::Changed(const CFinding& change)
{
	if (mFormat != FORMAT_JSON)
		return;
	const std::string line = JsonLine(change);
	std::lock_guard<std::mutex> guard(mLock);
	std::fwrite(line.data(), 1, line.size(), mOut);
}

int32 CCheckReport::TypeCount() const
{
	if (mFormat == FORMAT_TEXT)
		return int32(mText.TypeCount());
	std::lock_guard<std::mutex> guard(mLock);
	return int32(mTypes.size());
}

void CCheckReport::Finish(const CScan& scan, bool stopped, const char* reason, FILE* status)
{
	int32 types = TypeCount();
	if (mFormat == FORMAT_TEXT)
		mText.Write(mOut);
	else {
		std::string summary = std::string("{\"summary\":\"") + (stopped ? "stopped" : "done") + "\"";
		if (reason != nullptr)
			summary += ",\"reason\":" + CJson::Quote(reason);
		char counts[200];
		std::snprintf(counts, sizeof(counts), ",\"types\":%ld,\"findings\":%ld,\"converted\":%ld,"
			"\"identified\":%ld,\"files\":%ld,\"folders\":%ld", long(types), long(scan.Findings()),
			long(scan.Converted()), long(scan.Identified()), long(scan.Files()),
			long(scan.Folders()));
		summary += counts;
		if (!mListSource.empty()) {
			summary += ",\"list\":{\"source\":" + CJson::Quote(mListSource.c_str())
				+ ",\"newest\":" + CJson::Quote(mListNewest.empty() ? nullptr : mListNewest.c_str())
				+ "}";
		}
		std::fprintf(mOut, "%s}\n", summary.c_str());
	}
	std::fflush(mOut);
	if (status == nullptr)
		return;
	const std::string text = CScan::StatusText(scan.Status(types), "");
	std::fprintf(status, "%s%s%s", text.c_str(), text.empty() ? "" : "\n",
		!stopped ? "" : reason != nullptr ? "" : "Stopped\n");
}
