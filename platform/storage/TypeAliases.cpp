/*
 * Walks Qt's MIME database and copies each type's name and aliases into a group of UTF-8 strings;
 * a type without aliases gives a group of one.
 */
#include "platform/storage/TypeAliases.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>
#include <QStringList>

std::vector<std::vector<std::string>> TypeAliases::Groups()
{
	std::vector<std::vector<std::string>> groups;
	QMimeDatabase database;
	for (const QMimeType& type : database.allMimeTypes()) {
		std::vector<std::string> names = {type.name().toStdString()};
		for (const QString& alias : type.aliases())
			names.push_back(alias.toStdString());
		groups.push_back(std::move(names));
	}
	return groups;
}
