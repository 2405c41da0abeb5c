// The tenancy agreement a tenant reads and signs in the portal. It is the
// landlord's fixed text, shipped with the client; the tenant, landlord, unit
// and date are shown above it by the contract window.

export interface AgreementSection {
  title: string
  paragraphs: readonly string[]
}

export const AGREEMENT_INTRODUCTION =
  'This Tenancy Agreement is made on the date shown above between the Landlord and the Tenant named below for the residential premises described in this agreement. The Landlord agrees to rent to the Tenant the dwelling known as the unit shown above, under the following terms and conditions.'

export const AGREEMENT_DECLARATION =
  'By signing below, I confirm that I have read and understood this Tenancy Agreement, that I accept its terms, and that I have received a signed copy. I further confirm that all questions about this agreement have been answered and that the information in my tenant account is correct.'

export const AGREEMENT_SECTIONS: readonly AgreementSection[] = [
  {
    title: '1. FIXED-TERM AGREEMENT',
    paragraphs: [
      'The tenancy runs from month to month, beginning on the date the Tenant takes possession of the premises.',
      "Either party may end the tenancy by giving the other at least 30 days' written notice.",
    ],
  },
  {
    title: '2. RENT',
    paragraphs: [
      "The monthly rent is the amount recorded in the Tenant's account with the Landlord, payable in advance on the 1st day of each month.",
      "The first month's rent and a security deposit equal to one month's rent are due on or before the day the Tenant moves in.",
    ],
  },
  {
    title: '3. FORM OF PAYMENT',
    paragraphs: [
      "Rent and other charges are paid to the Landlord's paybill or account as shown in the Tenant's account, by M-Pesa, bank transfer or any other method the Landlord accepts in writing.",
      "Every payment must carry the Tenant's account reference so that it is credited to the right account. The Landlord issues a receipt for every payment received.",
    ],
  },
  {
    title: '4. RENT DUE DATE',
    paragraphs: [
      'Rent is due on the 1st day of each month. A grace period of 5 days is allowed.',
      'Rent not received by the end of the grace period attracts a late fee of KSHs. 1,000, which is added to the Tenant\'s account.',
    ],
  },
  {
    title: '5. SECURITY DEPOSIT',
    paragraphs: [
      'The security deposit is held by the Landlord for the whole tenancy and earns no interest. It may not be used by the Tenant as payment of the last month\'s rent.',
      'The deposit is refunded within 15 working days after the Tenant vacates the premises, less any charges for repairs beyond normal wear and tear, cleaning and unpaid sums, together with a written explanation of every deduction.',
    ],
  },
  {
    title: 'VACATING THE PREMISES',
    paragraphs: [
      "The Tenant shall give the Landlord 30 days' written notice before vacating or of any change to the tenancy. A Tenant who vacates without such notice forfeits the security deposit.",
      'On vacating, the Tenant returns all keys and leaves the premises clean and in the condition in which they were received, fair wear and tear excepted.',
    ],
  },
  {
    title: '6. TENANT COOPERATION',
    paragraphs: [
      'The Tenant shall cooperate with the Landlord and the Landlord\'s agents in the management of the building, and shall respect the quiet enjoyment of the other tenants and neighbours.',
    ],
  },
  {
    title: '7. TENANT INSURANCE',
    paragraphs: [
      "The Landlord's insurance does not cover the Tenant's belongings. The Tenant is advised to insure his or her own property against loss, theft and damage.",
    ],
  },
  {
    title: '8. ABANDONMENT',
    paragraphs: [
      'Where the premises have been left unoccupied for 15 days without rent being paid and without notice to the Landlord, the premises are taken to be abandoned and the Landlord may take possession of them.',
    ],
  },
  {
    title: '9. OCCUPANTS',
    paragraphs: [
      'Only the Tenant and the members of the household named to the Landlord may live in the premises. A guest staying for more than 2 weeks needs the written permission of the Landlord.',
    ],
  },
  {
    title: '10. LOCK POLICY',
    paragraphs: [
      'The Tenant shall not change or add locks without the written consent of the Landlord. Where consent is given, the Landlord receives a copy of every new key.',
    ],
  },
  {
    title: '11. CONDITION OF PREMISES',
    paragraphs: [
      'The Tenant accepts the premises in their present condition. Any defect or damage found must be reported to the Landlord in writing within 3 days of taking possession; otherwise the premises are taken to have been received in good order.',
    ],
  },
  {
    title: '12. INSPECTION',
    paragraphs: [
      'The Landlord may inspect the premises at reasonable times after giving the Tenant reasonable notice, to check their condition and to carry out repairs.',
    ],
  },
  {
    title: '13. NOISE',
    paragraphs: [
      'The Tenant shall not make or allow noise or any other disturbance that interferes with the comfort of the other tenants or neighbours, particularly between 10 p.m. and 7 a.m.',
    ],
  },
  {
    title: '14. TENANT RESPONSIBILITY',
    paragraphs: [
      'The Tenant keeps the premises clean and sanitary, disposes of rubbish properly, and pays for any damage caused by the Tenant, the household or their guests.',
    ],
  },
  {
    title: '15. ALTERATIONS',
    paragraphs: [
      'The Tenant shall make no alterations, additions or decorations to the premises, including painting and fixing items to the walls, without the written consent of the Landlord.',
    ],
  },
  {
    title: '16. VEHICLES & GARAGE USE',
    paragraphs: [
      'The Tenant may keep at most one vehicle on the premises, in the place the Landlord assigns. Vehicles may not be repaired or stored out of use on the premises.',
    ],
  },
  {
    title: '17. UTILITIES',
    paragraphs: [
      'Water, electricity and any other utilities used in the premises are paid by the Tenant. Utility charges left unpaid at the end of the tenancy may be deducted from the security deposit.',
    ],
  },
  {
    title: '18. NOTIFICATION OF SERIOUS BUILDING PROBLEMS',
    paragraphs: [
      'The Tenant shall tell the Landlord at once of any serious problem with the building, such as leaks, fire hazards, electrical faults or structural damage.',
    ],
  },
  {
    title: '19. REASONABLE TIME FOR REPAIRS',
    paragraphs: [
      'The Landlord carries out the repairs that are the Landlord\'s responsibility within a reasonable time after being told of them. Rent is not withheld while a repair is being made.',
    ],
  },
  {
    title: '20. DRAIN STOPPAGES',
    paragraphs: [
      'The cost of clearing a blocked drain, sink or toilet is paid by the Tenant unless the blockage was caused by a fault in the building.',
    ],
  },
  {
    title: '21. DISCLOSURE OF LANDLORD/AGENT',
    paragraphs: [
      'The Landlord, or the agent who manages the premises for the Landlord, is the business named above. Notices to the Landlord are given through that business.',
    ],
  },
  {
    title: '22. ACCESS TO PREMISES',
    paragraphs: [
      'The Landlord may enter the premises at reasonable times, after reasonable notice, to inspect, repair or show them; in an emergency, without notice.',
    ],
  },
  {
    title: '23. WAIVER',
    paragraphs: [
      'A failure or delay of the Landlord in enforcing any term of this agreement does not waive that term or any other.',
    ],
  },
  {
    title: '24. FULL DISCLOSURE',
    paragraphs: [
      'The Tenant confirms that the information given to the Landlord is true and complete. False information is a breach of this agreement.',
    ],
  },
]
