#pragma once
// The filter column the consignment lists share: a heading, the two "beyond the period" boxes and
// "Filtruj", each reading the list again.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <functional>

namespace trovela {

inline QVBoxLayout* ConsignmentPeriodFilters(QObject* owner, const QString& heading,
                                             QCheckBox*& contractPeriod, QCheckBox*& reductionPeriod,
                                             const std::function<void()>& refresh) {
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(heading));
    contractPeriod = new QCheckBox("Okres umowy");
    contractPeriod->setObjectName("CBu");
    reductionPeriod = new QCheckBox("Okres przeceny");
    reductionPeriod->setObjectName("CBp");
    side->addWidget(contractPeriod);
    side->addWidget(reductionPeriod);
    for (QCheckBox* c : {contractPeriod, reductionPeriod})
        QObject::connect(c, &QCheckBox::clicked, owner, refresh);
    auto* filter = new QPushButton("Filtruj");
    filter->setObjectName("Bflt");
    side->addWidget(filter);
    QObject::connect(filter, &QPushButton::clicked, owner, refresh);
    return side;
}

}  // namespace trovela
