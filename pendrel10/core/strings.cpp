/*
 * Holds the add-in's French string table as a constant array that becomes, on first use, a map
 * keyed by string number. It also holds the check for the single icon resource and the French
 * captions for the platform's dialogs. A missing number raises VbError 326 with a message naming
 * it. hasResString and hasResIcon let callers test without an exception.
 */
#include "pendrel10/core/strings.h"

#include "platform/core/vberror.h"

#include <QMap>

namespace pendrel {

namespace {

struct Entry {
    int id;
    // Accented texts are stored as UTF-8 bytes and decoded by QString::fromUtf8 when the map is
    // built.
    const char* text; // UTF-8
};

// The maker's texts (14 and 122) are our own wording: a copyright line, and a copyright line, a
// line feed and the maker's address.
constexpr Entry kStrings[] = {
    {1, "Pendrel"},
    {6, "A Propos de &Pendrel..."},
    {8, "OK"},
    {9, "Annuler"},
    {10, "Pendrel 1.01vf"},
    {14, "Copyright © 1997 Atelier Pendrel. Tous droits réservés."},
    {30, "&Sommaire"},
    {32, "Merci à..."},
    {33, "pour leurs contributions dans ce complément."},
    {100, "&Assistant A Propos de..."},
    {101, "A Propos de..."},
    {103, "T&itre de l'application :"},
    {104, "&Auteur :"},
    {105, "&Commentaire :"},
    {106, "Ico&n"},
    {110, "C&réer"},
    {112, "Titre &Gras"},
    {113, "Info &System"},
    {114, "Fenetre 3&D"},
    {115, "&Fenêtre Centrée"},
    {116, "&Test"},
    {117, "Votre Application 1.0VF"},
    {118, "Prénom Nom"},
    {120, "Assistant A Propos de..."},
    {122, "Création : Pendrel © 1997 Atelier Pendrel\nAtelier Pendrel - pendrel@example.org"},
    {123, "Création avec PENDREL - ADDIN VB4"},
    {124, "Mémoire Physique"},
    {125, "Totale :"},
    {126, "Disponible :"},
    {200, "&Recréer une Base de Données..."},
    {201, "Choix de la Base de Données"},
    {202, "Bases de Données *.MDB"},
    {207, "Vous devez avoir au moins une feuille ou un module dans votre projet !"},
    {208, "Fichiers dans le projet"},
    {209, "Sélectionnez le fichier où vous allez insérer la fonction :"},
    {210, "Lecture de la base de données %1..."},
    {211, "Impossible d'ouvrir la base de données '%1'. Le fichier est peut-être endommagé."},
    {300, "&Déclarations des API 32bits..."},
    {301, "Fonctions"},
    {302, "Constantes"},
    {303, "Structures"},
    {304, "Résultat"},
    {305, "&Effacer"},
    {306, "Insérer"},
    {307, "Options"},
    {312, "Déclaration des API 32bits..."},
    {313, "Fonctions des API 32bits"},
    {314, "Contantes des API 32bits"},
    {315, "Structures des API 32bits"},
    {316, "Résultat à copier dans le code"},
    {317, "Options pour les API Windows"},
    {318, "Déclaration PUBLIC"},
    {319, "Déclaration PRIVATE"},
    {320, "Modules"},
    {321, "Pour utiliser ce complément, votre projet ne peut être vide !"},
    {322, "&Filtrer :"},
    {323, "Déclaration VBA7 64 bits (PtrSafe)"},
    {400, "Réorganiser les &fenêtres"},
};

const QMap<int, QString>& table() {
    // The lambda runs once, on the first lookup, and C++ makes that initialisation happen only
    // once even across threads.
    static const QMap<int, QString> map = [] {
        QMap<int, QString> m;
        for (const Entry& e : kStrings)
            m.insert(e.id, QString::fromUtf8(e.text));
        return m;
    }();
    return map;
}

[[noreturn]] void notFound(int id) {
    // A lookup of 7, which the table lacks, throws error 326 with "Resource with identifier '7'
    // not found".
    throw vb::VbError(kResourceNotFound, QStringLiteral("Resource with identifier '%1' not found").arg(id));
}

} // namespace

QString LoadResString(int id) {
    // A single constFind serves both the miss test and the value; a const QMap's value() would
    // instead return an empty string silently.
    const auto it = table().constFind(id);
    if (it == table().constEnd())
        notFound(id);
    return it.value();
}

bool hasResString(int id) {
    return table().contains(id);
}

QList<int> resStringIds() {
    // QMap keeps its keys sorted, which is why this list is ascending.
    return table().keys();
}

bool hasResIcon(int id) {
    return id == 100;
}

void checkResIcon(int id) {
    // Shares notFound, so a missing icon raises the same error 326 and message form as a missing
    // string.
    if (!hasResIcon(id))
        notFound(id);
}

vb::DialogTexts frenchDialogTexts() {
    vb::DialogTexts t;
    t.buttons = {{vb::vbOK, QStringLiteral("OK")},
                 {vb::vbCancel, QStringLiteral("Annuler")},
                 {vb::vbAbort, QStringLiteral("&Abandonner")},
                 {vb::vbRetry, QStringLiteral("&Réessayer")},
                 {vb::vbIgnore, QStringLiteral("&Ignorer")},
                 {vb::vbYes, QStringLiteral("&Oui")},
                 {vb::vbNo, QStringLiteral("&Non")}};
    t.fileLabels = {{vb::fdlLookIn, QStringLiteral("Regarder dans :")},
                    {vb::fdlFileName, QStringLiteral("Nom de fichier :")},
                    {vb::fdlFileType, QStringLiteral("Type de fichier :")},
                    {vb::fdlAccept, QStringLiteral("&Ouvrir")},
                    {vb::fdlReject, QStringLiteral("Annuler")}};
    // String 30 is in the table, so this lookup does not throw when Main builds the texts.
    t.helpLabels = {{vb::hvlContents, LoadResString(30)}, // "&Sommaire", as the add-in's menu line
                    {vb::hvlSearch, QStringLiteral("&Rechercher")},
                    {vb::hvlBack, QStringLiteral("&Précédent")},
                    {vb::hvlContentsTab, QStringLiteral("Sommaire")},
                    {vb::hvlSearchTab, QStringLiteral("Rechercher")},
                    {vb::hvlSearchPrompt, QStringLiteral("Tapez les premières lettres du mot cherché :")},
                    {vb::hvlHelp, QStringLiteral("Aide")},
                    {vb::hvlTopicNotFoundTitle, QStringLiteral("Rubrique introuvable")},
                    {vb::hvlTopicNotFound, QStringLiteral("Le fichier d'aide « %1 » n'a pas de rubrique %2.")},
                    {vb::hvlTopic, QStringLiteral("Rubrique %1")}};
    return t;
}

} // namespace pendrel
