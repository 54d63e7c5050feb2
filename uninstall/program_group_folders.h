// The program group removed by hand, for when no shell answers over DDE (a
// run as SYSTEM, or with no one logged on): the group's folder in the common
// and in the user's Programs folder.
#pragma once

#include "listed_removal.h"
#include "uninstall_data.h"

// In each Programs folder (all users', then this user's) that holds a folder
// named after the group: deletes the ".lnk" and ".pif" file of each listed
// item caption, then the folder if it is empty. The same link checks as for
// the listed names apply; nothing else is touched, and nothing is scheduled
// for the next restart. True when each folder is gone afterwards, whatever
// its items' names, or when none of the item files in one that stays stayed
// (in use, or left alone) and it stayed for no other reason than what it
// holds: a folder kept by files the user put there is not the group's.
// `tally`, when given, gets the counts and each name's fate.
bool removeProgramGroupFolders(const UninstallNameList& captions, const RemovalOperations& operations,
                               ListedRemovalTally* tally = nullptr);

// True when either Programs folder still holds a name of the group's folder,
// or its attributes cannot be read for any reason but its absence. A Programs
// folder that the system does not give has no group.
bool programGroupFolderRemains();
